// Private displays for programs that drive real windows: an Xvfb server on a free display, and
// weston with its x11 backend nested in it for Wayland (its output is an X window on the Xvfb
// server, so captures and xdotool reach Wayland clients through it). Weston's headless backend
// offers no seat, and SDL 2.26 crashes in SDL_Init there.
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
// screen of w × h × depth. Fails when it does not answer within 20 s.
base::Result<XServer> StartXvfb(int w, int h, int depth = 24);
void StopXvfb(XServer& x);

struct WestonOptions {
  std::string XDisplay;  // the X server that its output window goes to
  int WidthPt = 1024, HeightPt = 768, Scale = 1;
  std::string Socket = "wayland-ravo";  // WAYLAND_DISPLAY
  std::string LogFile;                  // empty: weston.log in its runtime folder
  bool XWayland = false;                // also serve X11 programs
  bool Debug = false;                   // weston's debug protocol (its screenshooter needs it)
};

struct Weston {
  Process Proc;
  std::string RuntimeDir;  // XDG_RUNTIME_DIR, a private folder made for this compositor
  std::string Socket;      // WAYLAND_DISPLAY
  std::string LogFile;
};

// Starts weston with one output of WidthPt × HeightPt points at Scale (the output window is
// that times Scale in px) and its desktop shell, and waits up to 20 s for its socket. Fails with
// its log when the socket does not come.
base::Result<Weston> StartWeston(const WestonOptions& options);
// Stops weston with its desktop shell and removes its runtime folder.
void StopWeston(Weston& w);

// The settings that make a program a client of `w` alone: WAYLAND_DISPLAY and XDG_RUNTIME_DIR,
// for Launch::Env.
std::vector<std::string> WaylandClientEnv(const Weston& w);

}  // namespace ravo::devkit
