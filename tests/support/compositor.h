// Wayland for tests: a compositor (devkit/displays.h: weston, mutter or kwin) nested in a
// private Xvfb, and programs started on it with WAYLAND_DISPLAY alone. The compositor's output
// is an X window on the Xvfb server, so the window kit's captures and xdotool's pointer and keys
// reach the Wayland clients through it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "devkit/displays.h"
#include "devkit/process.h"
#include "support/window_kit.h"

namespace ravo::testing {

using devkit::CompositorKind;

struct Wayland {
  devkit::Compositor Server;
  WindowInfo Output;       // the compositor's output window on the Xvfb server
  std::string XDisplay;    // with XWayland: the X display it serves (":N"), for X11 programs
  std::string XAuthority;  // and the cookie it asks them for (mutter's), or empty
};

// The room that a session's Xvfb has beside the output window, at its right and bottom: the
// pointer is parked there, so that the compositor sees it enter its output (weston's x11 backend
// never sees a pointer that lay inside its window as it started).
inline constexpr int kParking = 16;

// Starts the compositor on `x` with one output of `widthPt` × `heightPt` points at `scale` (the
// output window is that times `scale` in px); waits until its socket and output window are
// there, parks the pointer beside the output and gives the output the keyboard, and with
// `xwayland` waits until XWayland listens (and sets XAUTHORITY for the test's own connections to
// it, until StopWayland). Stops the test on failure.
Wayland StartWayland(const Xvfb& x, CompositorKind kind, int widthPt, int heightPt, int scale,
                     bool xwayland = false);
void StopWayland(Wayland& w);

// Starts `argv` on the compositor with WAYLAND_DISPLAY and XDG_RUNTIME_DIR set, DISPLAY and
// SDL_VIDEODRIVER removed, plus the extra "NAME=value" settings; its standard error in a file.
GuiProcess StartWaylandProcess(const std::vector<std::string>& argv, const Wayland& w,
                               const std::vector<std::string>& env = {});

// A program on a compositor on its own Xvfb, all stopped when the test ends, however it ends.
struct WaylandSession {
  Xvfb X;
  Wayland W;
  GuiProcess App;
  // With `xwayland`, the program is an X11 client of the compositor's XWayland instead.
  WaylandSession(CompositorKind kind, const std::vector<std::string>& argv,
                 const std::vector<std::string>& env, int widthPt, int heightPt, int scale,
                 bool xwayland = false)
      : X(StartXvfb(widthPt * scale + kParking, heightPt * scale + kParking)),
        W(StartWayland(X, kind, widthPt, heightPt, scale, xwayland)) {
    std::vector<std::string> all = env;
    if (xwayland) all.push_back("DISPLAY=" + W.XDisplay);
    if (xwayland && !W.XAuthority.empty()) all.push_back("XAUTHORITY=" + W.XAuthority);
    App = StartWaylandProcess(argv, W, all);
  }
  ~WaylandSession() {
    devkit::Stop(App.Proc, SIGKILL);
    StopWayland(W);
    StopXvfb(X);
  }
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;
};

}  // namespace ravo::testing
