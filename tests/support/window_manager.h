// A desktop session for tests on a private Xvfb: openbox or GNOME's mutter (as an X11 window
// and compositing manager, in a D-Bus session of its own) as the window manager and, when
// asked, tint2's panel along the bottom, which the manager leaves out of the work area.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devkit/process.h"
#include "support/window_kit.h"

namespace ravo::testing {

enum class Manager { Openbox, Mutter };
const char* NameOf(Manager m);

struct Desktop {
  devkit::Process Wm, Panel;
  std::string ConfigDir;  // XDG_CONFIG_HOME (and mutter's XDG_RUNTIME_DIR), private to the test
};

struct ScreenRect {
  int X = 0, Y = 0, W = 0, H = 0;
};

// Starts the manager on `x` (and the panel when `panel`) and waits until it manages the screen
// and, with a panel, until the work area leaves the panel out. Stops the test on failure.
Desktop StartDesktop(const Xvfb& x, Manager manager, bool panel);
void StopDesktop(Desktop& d);

// The work area that the window manager publishes (_NET_WORKAREA of the first desktop).
std::optional<ScreenRect> WorkArea(const Xvfb& x);
// The window manager's frame around `w`, on the screen.
ScreenRect OuterFrame(const Xvfb& x, const WindowInfo& w);
// The names of the states that the window manager gives `w` (_NET_WM_STATE):
// "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_FULLSCREEN", ...
std::vector<std::string> WmStateOf(const Xvfb& x, const WindowInfo& w);
// Whether the window manager has made `w` full screen (_NET_WM_STATE_FULLSCREEN).
bool FullScreen(const Xvfb& x, const WindowInfo& w);

// A program on its own Xvfb under a window manager, all stopped when the test ends, however it
// ends. `resources` goes into the X resource database before anything starts.
struct DesktopSession {
  Xvfb X;
  Desktop D;
  GuiProcess App;
  DesktopSession(Manager manager, const std::vector<std::string>& argv, int w, int h,
                 const std::string& resources, bool panel, const std::vector<std::string>& env = {})
      : X(StartXvfb(w, h)) {
    if (!resources.empty()) SetRootResources(X, resources);
    D = StartDesktop(X, manager, panel);
    App = StartGuiProcess(argv, X, env);
  }
  ~DesktopSession() {
    EndGuiProcess(App);
    StopDesktop(D);
    StopXvfb(X);
  }
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;
};

}  // namespace ravo::testing
