/*
 * Brings up a nested compositor in order: the server, its output window found by title, the parked
 * pointer and keyboard focus, then XWayland's display and cookie if asked for. A failure at the
 * server or the window is recorded and returns the Wayland as filled so far. StartWaylandProcess
 * and StopWayland then work from that same Wayland, so it has to outlive the programs started on
 * it.
 */
#include "support/compositor.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/wait.h"

namespace ravo::testing {

using namespace std::chrono_literals;

Wayland StartWayland(const Xvfb& x, CompositorKind kind, int widthPt, int heightPt, int scale,
                     bool xwayland) {
  Wayland w;
  devkit::CompositorOptions options;
  options.Kind = kind;
  options.XDisplay = x.Display;
  options.WidthPt = widthPt, options.HeightPt = heightPt, options.Scale = scale;
  options.Socket = "wayland-ravo-test";
  options.XWayland = xwayland;
  options.Debug = true;  // weston's screenshooter answers only then; kept on for a failed test
  base::Result<devkit::Compositor> server = devkit::StartCompositor(options);
  if (!server.Ok()) {
    ADD_FAILURE() << server.Error->Text;
    return w;
  }
  w.Server = std::move(server.Value);
  const std::optional<WindowInfo> output = FindWindow(x, devkit::OutputTitle(w.Server), 20s);
  if (!output) {
    ADD_FAILURE() << devkit::NameOf(kind)
                  << " shows no output window: " << devkit::ReadFile(w.Server.LogFile);
    return w;
  }
  w.Output = *output;
  // Half of kParking puts the pointer mid-strip: for an 800 × 600 px output it goes to (808, 608).
  MovePointer(x, w.Output, w.Output.Width + kParking / 2, w.Output.Height + kParking / 2);
  FocusWindow(x, w.Output);
  if (!xwayland) return w;
  // Each poll stores its answer in XDisplay, so an empty string afterwards means that the wait ran
  // out.
  WaitFor([&] { return !(w.XDisplay = devkit::XWaylandDisplay(w.Server)).empty(); }, 20s);
  if (w.XDisplay.empty())
    ADD_FAILURE() << "XWayland did not start (is xwayland installed?): "
                  << devkit::ReadFile(w.Server.LogFile);
  w.XAuthority = devkit::XWaylandAuthority(w.Server);
  if (!w.XAuthority.empty()) setenv("XAUTHORITY", w.XAuthority.c_str(), 1);
  return w;
}

void StopWayland(Wayland& w) {
  // Tests the same field that StartWayland tested before setting the variable, so a session
  // without a cookie leaves XAUTHORITY alone.
  if (!w.XAuthority.empty()) unsetenv("XAUTHORITY");
  devkit::StopCompositor(w.Server);
}

GuiProcess StartWaylandProcess(const std::vector<std::string>& argv, const Wayland& w,
                               const std::vector<std::string>& env) {
  GuiProcess p;
  p.StderrPath = w.Server.RuntimeDir + "/program-stderr";
  devkit::Launch launch;
  launch.Argv = argv;
  launch.Env = devkit::WaylandClientEnv(w.Server);
  launch.Env.insert(launch.Env.end(), env.begin(), env.end());
  // DISPLAY only as the caller sets it (XWayland's); never the Xvfb's that the compositor runs in.
  launch.Unset = {"DISPLAY", "SDL_VIDEODRIVER", "GDK_SCALE"};
  launch.Out = devkit::Sink::Inherit;
  launch.Err = devkit::Sink::File;
  launch.ErrFile = p.StderrPath;
  p.Proc = devkit::Start(launch);
  return p;
}

}  // namespace ravo::testing
