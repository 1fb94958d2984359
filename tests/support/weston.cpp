#include "support/weston.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/wait.h"

namespace ravo::testing {

using namespace std::chrono_literals;

Weston StartWeston(const Xvfb& x, int widthPt, int heightPt, int scale) {
  Weston w;
  w.RuntimeDir = MakeTempDir("ravo-weston-");  // mkdtemp makes it 0700, as Wayland wants
  w.Socket = "wayland-ravo-test";
  Launch launch;
  launch.Argv = {"weston", "--backend=x11-backend.so", "--use-pixman",
                 "--width=" + std::to_string(widthPt), "--height=" + std::to_string(heightPt),
                 "--scale=" + std::to_string(scale), "--socket=" + w.Socket, "--idle-time=0",
                 "--log=" + w.RuntimeDir + "/weston.log",
                 // The screenshooter answers only then; kept on for looking at a failed test.
                 "--debug"};
  launch.Env = {"DISPLAY=" + x.Display, "XDG_RUNTIME_DIR=" + w.RuntimeDir};
  launch.Unset = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
  launch.Err = Sink::Discard;
  launch.OwnGroup = true;  // its desktop shell client goes with it
  w.Proc = Start(launch);
  const std::string socket = w.RuntimeDir + "/" + w.Socket;
  if (!WaitFor([&] { return std::filesystem::exists(socket); }, 20s)) {
    ADD_FAILURE() << "weston did not start (is the weston package installed?): "
                  << ReadFile(w.RuntimeDir + "/weston.log");
    return w;
  }
  const std::optional<WindowInfo> output = FindWindow(x, "Weston Compositor - screen0", 10s);
  if (!output) {
    ADD_FAILURE() << "weston shows no output window";
    return w;
  }
  w.Output = *output;
  return w;
}

void StopWeston(Weston& w) {
  Stop(w.Proc);
  if (!w.RuntimeDir.empty()) RemoveTree(w.RuntimeDir);
}

GuiProcess StartWaylandProcess(const std::vector<std::string>& argv, const Weston& w,
                               const std::vector<std::string>& env) {
  GuiProcess p;
  p.StderrPath = w.RuntimeDir + "/program-stderr";
  Launch launch;
  launch.Argv = argv;
  launch.Env = {"WAYLAND_DISPLAY=" + w.Socket, "XDG_RUNTIME_DIR=" + w.RuntimeDir};
  launch.Env.insert(launch.Env.end(), env.begin(), env.end());
  launch.Unset = {"DISPLAY", "SDL_VIDEODRIVER", "GDK_SCALE"};
  launch.Out = Sink::Inherit;
  launch.Err = Sink::File;
  launch.ErrFile = p.StderrPath;
  p.Proc = Start(launch);
  return p;
}

}  // namespace ravo::testing
