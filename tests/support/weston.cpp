#include "support/weston.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/wait.h"

namespace ravo::testing {

using namespace std::chrono_literals;

Weston StartWeston(const Xvfb& x, int widthPt, int heightPt, int scale, bool xwayland) {
  Weston w;
  w.RuntimeDir = devkit::MakeTempDir("ravo-weston-");  // mkdtemp makes it 0700, as Wayland wants
  w.Socket = "wayland-ravo-test";
  devkit::Launch launch;
  launch.Argv = {"weston", "--backend=x11-backend.so", "--use-pixman",
                 "--width=" + std::to_string(widthPt), "--height=" + std::to_string(heightPt),
                 "--scale=" + std::to_string(scale), "--socket=" + w.Socket, "--idle-time=0",
                 "--log=" + w.RuntimeDir + "/weston.log",
                 // The screenshooter answers only then; kept on for looking at a failed test.
                 "--debug"};
  if (xwayland) launch.Argv.push_back("--xwayland");
  launch.Env = {"DISPLAY=" + x.Display, "XDG_RUNTIME_DIR=" + w.RuntimeDir};
  launch.Unset = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
  launch.Err = devkit::Sink::Discard;
  launch.OwnGroup = true;  // its desktop shell client goes with it
  w.Proc = devkit::Start(launch);
  const std::string socket = w.RuntimeDir + "/" + w.Socket;
  if (!WaitFor([&] { return std::filesystem::exists(socket); }, 20s)) {
    ADD_FAILURE() << "weston did not start (is the weston package installed?): "
                  << devkit::ReadFile(w.RuntimeDir + "/weston.log");
    return w;
  }
  const std::optional<WindowInfo> output = FindWindow(x, "Weston Compositor - screen0", 10s);
  if (!output) {
    ADD_FAILURE() << "weston shows no output window";
    return w;
  }
  w.Output = *output;
  if (!xwayland) return w;
  // Weston names XWayland's display in its log once the server listens.
  const std::string mark = "xserver listening on display ";
  WaitFor(
      [&] {
        const std::string log = devkit::ReadFile(w.RuntimeDir + "/weston.log");
        const size_t at = log.find(mark);
        if (at == std::string::npos) return false;
        const size_t end = log.find_first_of(" \n", at + mark.size());
        w.XDisplay = log.substr(at + mark.size(), end - at - mark.size());
        return true;
      },
      20s);
  if (w.XDisplay.empty()) ADD_FAILURE() << "XWayland did not start (is xwayland installed?)";
  return w;
}

void StopWeston(Weston& w) {
  devkit::Stop(w.Proc);
  if (!w.RuntimeDir.empty()) devkit::RemoveTree(w.RuntimeDir);
}

GuiProcess StartWaylandProcess(const std::vector<std::string>& argv, const Weston& w,
                               const std::vector<std::string>& env) {
  GuiProcess p;
  p.StderrPath = w.RuntimeDir + "/program-stderr";
  devkit::Launch launch;
  launch.Argv = argv;
  launch.Env = {"WAYLAND_DISPLAY=" + w.Socket, "XDG_RUNTIME_DIR=" + w.RuntimeDir};
  launch.Env.insert(launch.Env.end(), env.begin(), env.end());
  // DISPLAY only as the caller sets it (XWayland's); never the Xvfb's that weston runs in.
  launch.Unset = {"DISPLAY", "SDL_VIDEODRIVER", "GDK_SCALE"};
  launch.Out = devkit::Sink::Inherit;
  launch.Err = devkit::Sink::File;
  launch.ErrFile = p.StderrPath;
  p.Proc = devkit::Start(launch);
  return p;
}

}  // namespace ravo::testing
