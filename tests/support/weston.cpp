/*
 * Runs weston as an X client of the test's Xvfb and starts programs against it. StartWeston goes
 * through three stages, the server, its output window and, if asked, XWayland, and a failure in
 * one of the first two returns the record as filled so far. The log in the server record then
 * gives the XWayland display, which a caller passes on as DISPLAY to StartWaylandProcess.
 */
#include "support/weston.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/wait.h"

namespace ravo::testing {

using namespace std::chrono_literals;

Weston StartWeston(const Xvfb& x, int widthPt, int heightPt, int scale, bool xwayland) {
  Weston w;
  devkit::WestonOptions options;
  options.XDisplay = x.Display;
  options.WidthPt = widthPt, options.HeightPt = heightPt, options.Scale = scale;
  options.Socket = "wayland-ravo-test";
  options.XWayland = xwayland;
  options.Debug = true;  // the screenshooter answers only then; kept on for a failed test
  base::Result<devkit::Weston> server = devkit::StartWeston(options);
  if (!server.Ok()) {
    ADD_FAILURE() << server.Error->Text;
    return w;
  }
  w.Server = std::move(server.Value);
  // The window is looked up on the Xvfb, where weston is an ordinary client, by the title weston
  // gives its first output.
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
        const std::string log = devkit::ReadFile(w.Server.LogFile);
        const size_t at = log.find(mark);
        if (at == std::string::npos) return false;
        // The name ends at a space or line end: "xserver listening on display :1" and a newline
        // give ":1".
        const size_t end = log.find_first_of(" \n", at + mark.size());
        w.XDisplay = log.substr(at + mark.size(), end - at - mark.size());
        return true;
      },
      20s);
  if (w.XDisplay.empty()) ADD_FAILURE() << "XWayland did not start (is xwayland installed?)";
  return w;
}

void StopWeston(Weston& w) {
  devkit::StopWeston(w.Server);
}

GuiProcess StartWaylandProcess(const std::vector<std::string>& argv, const Weston& w,
                               const std::vector<std::string>& env) {
  GuiProcess p;
  p.StderrPath = w.Server.RuntimeDir + "/program-stderr";
  devkit::Launch launch;
  launch.Argv = argv;
  launch.Env = devkit::WaylandClientEnv(w.Server);
  // The caller's settings follow the compositor's, so they can add DISPLAY for an X11 program.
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
