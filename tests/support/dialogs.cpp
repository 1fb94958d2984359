/*
 * Finds message boxes among an X server's top-level windows, counts processes by environment and
 * command line, writes settings that make the program fail, and measures the writing in a capture.
 * FindDialog polls MappedDialog over one display connection, and MappedDialog asks IsDialog last,
 * once a window is viewable and its title matches. The functions share no state: the mark from
 * MakeFailingSettings reaches ProcessesWith through the caller.
 */
#include "support/dialogs.h"

// Before Xlib: its macro None clashes with a name in the office table's headers.
#include "ravo/utilities/office_table.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <thread>

#include "base/clock.h"
#include "devkit/process.h"
#include "devkit/x_windows.h"

namespace ravo::testing {
namespace {

// The property can list several types, so a match at any position counts. A window without the
// property leaves `data` null and is no dialog.
bool IsDialog(Display* d, Window w) {
  const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  Atom actual;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(d, w, type, 0, 16, False, XA_ATOM, &actual, &format, &n, &after, &data) ==
          Success &&
      data) {
    // Xlib returns 32-bit property items as an array of longs, the size of Atom, even where a long
    // has 64 bits.
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < n && !found; ++i) found = atoms[i] == dialog;
    XFree(data);
  }
  return found;
}

// Only the root's direct children are searched, so their x and y are already screen coordinates.
std::optional<WindowInfo> MappedDialog(Display* d, const std::string& title) {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return std::nullopt;
  std::optional<WindowInfo> found;
  for (unsigned i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable &&
        devkit::TitleOf(d, kids[i]) == title && IsDialog(d, kids[i]))
      found = WindowInfo{kids[i], a.x, a.y, a.width, a.height};
  }
  if (kids) XFree(kids);
  return found;
}

}  // namespace

std::optional<WindowInfo> FindDialog(const Xvfb& x, const std::string& title,
                                     std::chrono::milliseconds timeout) {
  Display* d = devkit::OpenDisplay(x.Display.c_str());
  if (!d) return std::nullopt;
  const auto until = base::Clock::now() + timeout;
  std::optional<WindowInfo> found;
  // The search comes before the clock check, so even a zero timeout gets one look.
  while (!(found = MappedDialog(d, title)) && base::Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  XCloseDisplay(d);
  return found;
}

int ProcessesWith(const std::string& entry, const std::string& word) {
  int n = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return -1;
  while (const dirent* e = readdir(proc)) {
    if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
    // NUL-separated entries; a process that ended meanwhile reads as empty.
    const std::string dir = std::string("/proc/") + e->d_name;
    if (devkit::ReadFile(dir + "/cmdline").find(word) == std::string::npos) continue;
    const std::string env = devkit::ReadFile(dir + "/environ");
    for (size_t at = 0; at < env.size();) {
      const size_t end = std::min(env.find('\0', at), env.size());
      // The whole entry must match: "A=1" does not count a process that holds "A=10". The break
      // counts a process once even if the entry occurs twice.
      if (env.compare(at, end - at, entry) == 0) {
        ++n;
        break;
      }
      at = end + 1;
    }
  }
  closedir(proc);
  return n;
}

FailingSettings MakeFailingSettings(const std::string& prefix) {
  FailingSettings s;
  s.Dir = devkit::MakeTempDir(prefix);
  std::filesystem::create_directories(s.Dir + "/ravo");
  const utilities::OfficeFacts& office = utilities::kOffices.front();
  // A path after the host makes the setting no host name.
  devkit::WriteFile(s.Dir + "/ravo/offices.conf", std::string(office.HostSetting) + "=" +
                                                      std::string(office.Key) + ".example/x\n");
  s.Mark = "RAVO_TEST_MARK=" + s.Dir;
  return s;
}

Writing WritingOf(const Capture& c) {
  Writing w;
  if (c.Width == 0) return w;
  const toolkit::Color ground = c.At(0, 0);
  auto inked = [&](toolkit::Color p) {
    // All three channels must exceed the background by more than 96: over a background of 40, ink
    // starts at 137.
    return p.R > ground.R + 96 && p.G > ground.G + 96 && p.B > ground.B + 96;
  };
  bool inside = false;
  int left = c.Width, right = -1;
  auto endLine = [&] {
    // Both ends are inked, hence the 1: columns 10 to 49 make 40 px.
    w.WidestLine = std::max(w.WidestLine, right - left + 1);
    left = c.Width, right = -1;
  };
  for (int y = 0; y < c.Height; ++y) {
    bool row = false;
    for (int x = 0; x < c.Width; ++x) {
      if (!inked(c.At(x, y))) continue;
      row = true;
      left = std::min(left, x), right = std::max(right, x);
    }
    if (row && !inside) ++w.Lines;
    if (!row && inside) endLine();
    inside = row;
  }
  // Writing that reaches the bottom row has no blank row after it to close the line.
  if (inside) endLine();
  return w;
}

}  // namespace ravo::testing
