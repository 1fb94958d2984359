#include "devkit/displays.h"

#include <filesystem>
#include <thread>

#include "base/clock.h"

namespace ravo::devkit {

using namespace std::chrono_literals;

base::Result<XServer> StartXvfb(int w, int h, int depth, const std::string& authority) {
  // -displayfd: Xvfb picks a free display and writes its number there once it listens.
  XServer x;
  Launch launch;
  launch.Argv = {
      "Xvfb",      "-displayfd",
      "1",         "-screen",
      "0",         std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(depth),
      "-nolisten", "tcp",
      "-noreset"};
  if (!authority.empty()) launch.Argv.insert(launch.Argv.end(), {"-auth", authority});
  launch.Out = Sink::Pipe;
  launch.Err = Sink::Discard;
  launch.ParentDeathSignal = SIGTERM;
  x.Server = Start(launch);
  const std::optional<std::string> number = ReadLine(x.Server, 20s);
  if (!number || number->empty()) {
    Stop(x.Server);
    return {{}, base::NewFailure("Xvfb did not start (is the xvfb package installed?)")};
  }
  x.Display = ":" + *number;
  return {std::move(x), std::nullopt};
}

void StopXvfb(XServer& x) {
  Stop(x.Server);
}

const char* NameOf(CompositorKind kind) {
  switch (kind) {
    case CompositorKind::Weston:
      return "weston";
    case CompositorKind::Mutter:
      return "mutter";
    case CompositorKind::Kwin:
      return "kwin";
  }
  return "";
}

namespace {

// The argument vector and the settings that start the compositor on its nested output.
void Describe(const CompositorOptions& o, Compositor& c, Launch& launch) {
  const std::string widthPx = std::to_string(o.WidthPt * o.Scale);
  const std::string heightPx = std::to_string(o.HeightPt * o.Scale);
  switch (o.Kind) {
    case CompositorKind::Weston:
      launch.Argv = {"weston",
                     "--backend=x11-backend.so",
                     "--use-pixman",
                     "--width=" + std::to_string(o.WidthPt),
                     "--height=" + std::to_string(o.HeightPt),
                     "--scale=" + std::to_string(o.Scale),
                     "--socket=" + c.Socket,
                     "--idle-time=0",
                     "--log=" + c.LogFile};
      if (o.Debug) launch.Argv.push_back("--debug");
      if (o.XWayland) launch.Argv.push_back("--xwayland");
      break;
    case CompositorKind::Mutter:
      // Its output's size and scale come from the environment in the nested mode.
      launch.Argv = {"dbus-run-session", "--",        "mutter",
                     "--nested",         "--wayland", "--wayland-display=" + c.Socket};
      if (!o.XWayland) launch.Argv.push_back("--no-x11");
      launch.Env.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=" + widthPx + "x" + heightPx);
      launch.Env.push_back("MUTTER_DEBUG_DUMMY_MONITOR_SCALES=" + std::to_string(o.Scale));
      break;
    case CompositorKind::Kwin: {
      // Debian gives kwin_wayland a file capability (to raise its own limits), which a process
      // that may gain no privileges (a container's) is not allowed to execute: a copy has none.
      const std::string copy = c.RuntimeDir + "/kwin_wayland";
      std::error_code error;
      std::filesystem::copy_file(FindProgram("kwin_wayland"), copy, error);
      launch.Argv = {"dbus-run-session",
                     "--",
                     copy,
                     "--x11-display",
                     o.XDisplay,
                     "--socket",
                     c.Socket,
                     "--width",
                     std::to_string(o.WidthPt),
                     "--height",
                     std::to_string(o.HeightPt),
                     "--scale",
                     std::to_string(o.Scale)};
      if (o.XWayland) launch.Argv.push_back("--xwayland");
      // kwin names XWayland's display only in its own log category, off by default.
      launch.Env.push_back("QT_LOGGING_RULES=kwin_xwl*=true");
      break;
    }
  }
  if (o.Kind != CompositorKind::Weston) {
    // Their settings (dconf, kwinrc) in the private folder, not in the user's.
    launch.Env.push_back("XDG_CONFIG_HOME=" + c.RuntimeDir + "/config");
    launch.Env.push_back("XDG_DATA_HOME=" + c.RuntimeDir + "/data");
    launch.Err = Sink::File;
    launch.ErrFile = c.LogFile;
  }
}

}  // namespace

base::Result<Compositor> StartCompositor(const CompositorOptions& options) {
  Compositor c;
  c.Kind = options.Kind;
  c.RuntimeDir = MakeTempDir("ravo-wayland-");  // mkdtemp makes it 0700, as Wayland wants
  c.Socket = options.Socket;
  c.LogFile = options.LogFile.empty() ? c.RuntimeDir + "/compositor.log" : options.LogFile;
  Launch launch;
  launch.Env = {"DISPLAY=" + options.XDisplay, "XDG_RUNTIME_DIR=" + c.RuntimeDir};
  launch.Unset = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DBUS_SESSION_BUS_ADDRESS"};
  launch.Err = Sink::Discard;
  launch.OwnGroup = true;  // its shell, its session bus and XWayland go with it
  Describe(options, c, launch);
  c.Proc = Start(launch);
  const std::string socket = c.RuntimeDir + "/" + c.Socket;
  const auto until = base::Clock::now() + 20s;
  while (!std::filesystem::exists(socket)) {
    if (c.Proc.Pid <= 0 || Wait(c.Proc, 0ms) || base::Clock::now() > until) {
      const std::string log = ReadFile(c.LogFile);
      StopCompositor(c);
      return {{},
              base::NewFailure(std::string(NameOf(options.Kind)) +
                               " did not start (is it installed?): " + log)};
    }
    std::this_thread::sleep_for(5ms);
  }
  return {std::move(c), std::nullopt};
}

void StopCompositor(Compositor& c) {
  Stop(c.Proc);
  if (!c.RuntimeDir.empty()) RemoveTree(c.RuntimeDir);
  c.RuntimeDir.clear();
}

std::string OutputTitle(const Compositor& c) {
  switch (c.Kind) {
    case CompositorKind::Weston:
      return "Weston Compositor - screen0";
    case CompositorKind::Mutter:
      return "mutter";
    case CompositorKind::Kwin:
      return "KDE Wayland Compositor (" + c.Socket + ") - Press right control key to grab input";
  }
  return "";
}

std::string XWaylandDisplay(const Compositor& c) {
  // What each says in its log once XWayland listens, just before the display's name.
  const char* mark = "";
  switch (c.Kind) {
    case CompositorKind::Weston:
      mark = "xserver listening on display ";
      break;
    case CompositorKind::Mutter:
      mark = "Using public X11 display ";
      break;
    case CompositorKind::Kwin:
      mark = "Xwayland server started on display \"";
      break;
  }
  const std::string log = ReadFile(c.LogFile);
  const size_t at = log.find(mark);
  if (at == std::string::npos) return "";
  const size_t from = at + std::string_view(mark).size();
  const size_t end = log.find_first_not_of("0123456789", from + 1);
  if (log.compare(from, 1, ":") != 0 || end == from + 1) return "";
  return log.substr(from, end - from);
}

std::string XWaylandAuthority(const Compositor& c) {
  if (c.Kind != CompositorKind::Mutter) return "";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(c.RuntimeDir, error))
    if (entry.path().filename().string().starts_with(".mutter-Xwaylandauth."))
      return entry.path().string();
  return "";
}

std::vector<std::string> WaylandClientEnv(const Compositor& c) {
  return {"WAYLAND_DISPLAY=" + c.Socket, "XDG_RUNTIME_DIR=" + c.RuntimeDir};
}

}  // namespace ravo::devkit
