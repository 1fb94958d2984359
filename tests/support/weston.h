// Wayland for tests: weston (devkit/displays.h) nested in a private Xvfb, and programs started on
// it with WAYLAND_DISPLAY alone. Weston's output is an X window on the Xvfb server, so the window
// kit's captures and xdotool's pointer and keys reach the Wayland clients through it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "devkit/displays.h"
#include "devkit/process.h"
#include "support/window_kit.h"

namespace ravo::testing {

struct Weston {
  devkit::Weston Server;
  WindowInfo Output;     // weston's output window on the Xvfb server
  std::string XDisplay;  // with XWayland: the X display it serves (":N"), for X11 programs
};

// Starts weston on `x` with one output of `widthPt` × `heightPt` points at `scale` (the output
// window is that times `scale` in px) and its desktop shell; waits until its socket and output
// window are there; with `xwayland`, also until XWayland listens. Stops the test on failure.
Weston StartWeston(const Xvfb& x, int widthPt, int heightPt, int scale, bool xwayland = false);
void StopWeston(Weston& w);

// Starts `argv` on the compositor with WAYLAND_DISPLAY and XDG_RUNTIME_DIR set, DISPLAY and
// SDL_VIDEODRIVER removed, plus the extra "NAME=value" settings; its standard error in a file.
GuiProcess StartWaylandProcess(const std::vector<std::string>& argv, const Weston& w,
                               const std::vector<std::string>& env = {});

// A program on weston on its own Xvfb, all stopped when the test ends, however it ends.
struct WaylandSession {
  Xvfb X;
  Weston W;
  GuiProcess App;
  // With `xwayland`, the program is an X11 client of weston's XWayland instead.
  WaylandSession(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 int widthPt, int heightPt, int scale, bool xwayland = false)
      : X(StartXvfb(widthPt * scale, heightPt * scale)),
        W(StartWeston(X, widthPt, heightPt, scale, xwayland)) {
    std::vector<std::string> all = env;
    if (xwayland) all.push_back("DISPLAY=" + W.XDisplay);
    App = StartWaylandProcess(argv, W, all);
  }
  ~WaylandSession() {
    devkit::Stop(App.Proc, SIGKILL);
    StopWeston(W);
    StopXvfb(X);
  }
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;
};

}  // namespace ravo::testing
