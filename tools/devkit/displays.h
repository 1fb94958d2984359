// Private displays for programs that drive real windows: an Xvfb server on a free display, and
// Wayland compositors nested in it (their output is an X window on the Xvfb server, so captures
// and xdotool reach Wayland clients through it). Weston's headless backend offers no seat, and
// SDL 2.26 crashes in SDL_Init there; mutter's headless backend has no input devices.
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"
#include "devkit/process.h"

namespace ravo::devkit {

struct XServer {
  Process Server;
  std::string Display;  // ":N"
};

// Starts Xvfb on a free display (it picks one itself and names it once it listens) with one
// screen of w × h × depth; with `authority`, it lets in only clients with a cookie of that
// Xauthority file. Fails when it does not answer within 20 s.
base::Result<XServer> StartXvfb(int w, int h, int depth = 24, const std::string& authority = "");
void StopXvfb(XServer& x);

// The Wayland compositors that windows are tried on, each nested in an X server: its output is
// an X window there. weston (x11 backend, pixman), GNOME's mutter (--nested --wayland) and KDE's
// kwin_wayland (windowed on X11), the last two in a D-Bus session of their own.
enum class CompositorKind { Weston, Mutter, Kwin };

struct CompositorOptions {
  CompositorKind Kind = CompositorKind::Weston;
  std::string XDisplay;  // the X server that its output window goes to
  int WidthPt = 1024, HeightPt = 768, Scale = 1;
  std::string Socket = "wayland-ravo";  // WAYLAND_DISPLAY
  std::string LogFile;                  // empty: compositor.log in its runtime folder
  bool XWayland = false;                // also serve X11 programs
  bool Debug = false;                   // weston's debug protocol (its screenshooter needs it)
};

struct Compositor {
  CompositorKind Kind = CompositorKind::Weston;
  Process Proc;
  std::string RuntimeDir;  // XDG_RUNTIME_DIR, a private folder made for this compositor
  std::string Socket;      // WAYLAND_DISPLAY
  std::string LogFile;
};

// "weston", "mutter", "kwin".
const char* NameOf(CompositorKind kind);

// Starts the compositor with one output of WidthPt × HeightPt points at Scale (the output
// window is that times Scale in px) and its desktop shell, and waits up to 20 s for its socket.
// Fails with its log when the socket does not come.
base::Result<Compositor> StartCompositor(const CompositorOptions& options);
// Stops the compositor with everything it started and removes its runtime folder.
void StopCompositor(Compositor& c);

// The title of the compositor's output window on the X server.
std::string OutputTitle(const Compositor& c);
// With XWayland: the X display that it serves (":N"), once its log names it; empty before.
std::string XWaylandDisplay(const Compositor& c);
// The file with the cookie that its XWayland asks X11 clients for (mutter's), for XAUTHORITY;
// empty when it asks none.
std::string XWaylandAuthority(const Compositor& c);

// The settings that make a program a client of `c` alone: WAYLAND_DISPLAY and XDG_RUNTIME_DIR,
// for Launch::Env.
std::vector<std::string> WaylandClientEnv(const Compositor& c);

}  // namespace ravo::devkit
