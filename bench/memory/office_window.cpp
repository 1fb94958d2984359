/*
 * Drives the real program in a virtual X display and reads its memory from /proc around one fetch.
 * StartOfficeWindow stores the display, the process and the window's place in OfficeWindow;
 * ClickOffice adds that place to a button centre computed by laying out the same screen in this
 * process. FetchInWindow clicks, then follows the fetch from outside by counting threads by name.
 * StartOfficeWindow must succeed first, and the window must keep its place and size afterwards.
 */
#include "office_window.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <variant>

#include "base/clock.h"
#include "ravo/main/fonts.h"
#include "ravo/main/theme.h"
#include "ravo/utilities/app_state.h"
#include "ravo/utilities/main_screen.h"
#include "ravo/utilities/office_buttons.h"
#include "toolkit/layout.h"
#include "toolkit/ops.h"

// Xlib last: its macros (None, Bool) clash with names in the program's headers.
// clang-format off
#include <X11/Xlib.h>
#include "devkit/x_windows.h"
// clang-format on

namespace ravo::bench {

namespace {

using namespace std::chrono_literals;

// A field of /proc/PID/status in bytes ("VmRSS", "VmHWM"), or 0.
double StatusBytes(pid_t pid, const std::string& field) {
  // The colon is part of the match, so a longer field name with the same beginning doesn't count.
  // The kernel gives kB: "VmRSS: 2048 kB" becomes 2048 * 1024 = 2097152.
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::strtod(line.c_str() + field.size() + 1, nullptr) * 1024;
  return 0;
}

// The program's threads that fetch a page now.
int FetchThreads(pid_t pid) {
  // A thread that ends between the listing and the read of its name counts as 0, and so does a
  // process whose task folder can't be opened.
  int n = 0;
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    n += std::getline(comm, name) && name == "ravo-fetch";
  }
  return n;
}

// The centre of the office's button in a drawing area of w × h px at one px per dp, from the
// program's own layout of its screen at start.
std::optional<std::pair<int, int>> ButtonCentre(const utilities::OfficeFacts& office, int w,
                                                int h) {
  // Fonts and theme are loaded once and kept for later clicks.
  static const base::Result<toolkit::FontCollection> faces = main::loadFontCollection();
  if (!faces.Ok()) return std::nullopt;
  static const toolkit::UiTheme theme = main::NewAppTheme(faces.Value);
  utilities::AppState s;
  toolkit::Ops ops;
  toolkit::LayoutContext ctx{toolkit::Exact(w, h), {1, 1}, base::Clock::now(), &ops, nullptr};
  utilities::LayoutUI(ctx, theme, s);
  // Input areas are matched by the address of their click state, so the button must come from the
  // same AppState that was laid out.
  const toolkit::ClickState* button = &utilities::OfficeButtonOf(office.Key)->Button(s);
  for (const toolkit::Op& op : ops.List) {
    const auto* a = std::get_if<toolkit::OpInputArea>(&op);
    if (a && a->Target == button) return std::pair{(a->X0 + a->X1) / 2, (a->Y0 + a->Y1) / 2};
  }
  return std::nullopt;
}

}  // namespace

// The display and the process are stored in w as soon as they exist, so after a later failure the
// caller can still stop them.
base::Result<void> StartOfficeWindow(const std::string& ravo, const std::vector<std::string>& env,
                                     const std::string& dir, OfficeWindow& w) {
  auto x = devkit::StartXvfb(1280, 1100);
  if (!x.Ok()) return {x.Error};
  w.X = std::move(x.Value);
  w.StderrFile = dir + "/ravo.stderr";
  devkit::Launch launch;
  launch.Argv = {ravo};
  launch.Env = env;
  launch.Env.push_back("DISPLAY=" + w.X.Display);
  // ButtonCentre counts on one px per dp, and the window has to open on the X display.
  launch.Unset = {"GDK_SCALE", "WAYLAND_DISPLAY"};
  launch.Err = devkit::Sink::File;
  launch.ErrFile = w.StderrFile;
  w.App = devkit::Start(launch);
  if (w.App.Pid <= 0) return {base::NewFailure("cannot start " + ravo)};
  Display* d = devkit::OpenDisplay(w.X.Display.c_str());
  if (!d) return {base::NewFailure("cannot open the display " + w.X.Display)};
  std::optional<devkit::TopLevel> found;
  std::this_thread::sleep_for(1s);  // the window is mapped, then placed
  const auto until = base::Clock::now() + 30s;
  // Looks before checking the time, so the window is sought at least once.
  while (!(found = devkit::MappedTopLevel(d, "Ravo")) && base::Clock::now() < until)
    std::this_thread::sleep_for(50ms);
  XCloseDisplay(d);
  if (!found) {
    return {base::NewFailure("no Ravo window on " + w.X.Display +
                             "; its standard error: " + devkit::ReadFile(w.StderrFile))};
  }
  w.RootX = found->RootX, w.RootY = found->RootY;
  w.Width = found->Attributes.width, w.Height = found->Attributes.height;
  std::this_thread::sleep_for(500ms);
  return {};
}

void StopOfficeWindow(OfficeWindow& w) {
  // The program goes before the display it draws on.
  devkit::Stop(w.App);
  devkit::StopXvfb(w.X);
}

base::Result<void> ClickOffice(const OfficeWindow& w, const utilities::OfficeFacts& office) {
  const auto centre = ButtonCentre(office, w.Width, w.Height);
  if (!centre)
    return {base::NewFailure("the layout shows no button of " + std::string(office.Key))};
  const int x = w.RootX + centre->first, y = w.RootY + centre->second;
  // `--sync` waits for the pointer to move, so it steps one pixel aside first.
  devkit::Launch xdotool;
  // With the window at (140, 38) and the centre at (120, 40), the pointer goes to (261, 78), then
  // to (260, 78), and clicks.
  xdotool.Argv = {"xdotool",         "mousemove", "--sync", std::to_string(x + 1),
                  std::to_string(y), "mousemove", "--sync", std::to_string(x),
                  std::to_string(y), "click",     "1"};
  xdotool.Env = {"DISPLAY=" + w.X.Display};
  if (devkit::RunToEnd(xdotool, 30s) != 0) return {base::NewFailure("xdotool could not click")};
  return {};
}

base::Result<FetchMemory> FetchInWindow(OfficeWindow& w, const utilities::OfficeFacts& office) {
  FetchMemory m;
  m.BeforeBytes = StatusBytes(w.App.Pid, "VmRSS");
  if (auto clicked = ClickOffice(w, office); !clicked.Ok()) return {{}, clicked.Error};
  const auto started = base::Clock::now();
  // A fetch shorter than the 10 ms between looks can pass unseen; the wait then ends after 2 s and
  // the measurement goes on.
  while (FetchThreads(w.App.Pid) == 0 && base::Clock::now() - started < 2s)
    std::this_thread::sleep_for(10ms);
  // The 120 s run from the click, not from the first sight of the thread, and reaching them is not
  // reported as a failure.
  while (FetchThreads(w.App.Pid) > 0 && base::Clock::now() - started < 120s)
    std::this_thread::sleep_for(50ms);
  std::this_thread::sleep_for(1s);  // the frame that shows the outcome
  // Checked before the last readings, because an ended process has no memory fields and
  // StatusBytes would give 0.
  if (devkit::Wait(w.App, 0ms))
    return {{}, base::NewFailure("the window ended: " + devkit::ReadFile(w.StderrFile))};
  // The highest resident size since the process started, so in a window that has fetched before it
  // may belong to an earlier page.
  m.PeakBytes = StatusBytes(w.App.Pid, "VmHWM");
  m.AfterBytes = StatusBytes(w.App.Pid, "VmRSS");
  return {m, std::nullopt};
}

}  // namespace ravo::bench
