/*
 * Starts and stops a window manager on a private Xvfb, with a panel when asked, and reads back
 * what the manager publishes about the screen and its windows. StartDesktop launches the processes
 * through StartOn, then polls root window properties until the desktop is ready, since a started
 * process says nothing about its readiness. The queries share no connection: each opens its own
 * for the call and returns an empty result when that fails, so they can be repeated inside
 * WaitFor.
 */
#include "support/window_manager.h"

// gtest first: Xlib's macros (None, Bool) clash with names inside gtest.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on

#include <algorithm>

#include "devkit/x_windows.h"
#include "support/wait.h"

namespace ravo::testing {

namespace {

using namespace std::chrono_literals;

// The root window's CARDINAL property `name`, as numbers.
std::vector<long> RootCardinals(Display* d, const char* name) {
  // The length of 64 counts 32-bit units, so at most 64 values are read. A property that does not
  // exist still gives Success, but with format 0, and the result stays empty.
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, name, False), 0, 64, False,
                         XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const long*>(data);  // format 32 arrives as longs
    out.assign(values, values + n);
  }
  if (data) XFree(data);
  return out;
}

// A window manager that follows EWMH sets _NET_SUPPORTING_WM_CHECK on the root window, so one
// value of type WINDOW there is taken as the sign that it has taken over the screen.
bool Managed(const Xvfb& x) {
  devkit::XConnection c(x.Display);
  if (!c.D) return false;
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  const bool has =
      XGetWindowProperty(c.D, DefaultRootWindow(c.D),
                         XInternAtom(c.D, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                         XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
      data && n == 1;
  if (data) XFree(data);
  return has;
}

// Runs argv, which must not be empty, against the test's display and configuration folder. The
// variables for Wayland and the session bus are removed so that the child does not join the
// session of whoever runs the tests.
devkit::Process StartOn(const Xvfb& x, const std::string& configDir,
                        std::vector<std::string> argv) {
  devkit::Launch launch;
  launch.Argv = std::move(argv);
  launch.Env = {"DISPLAY=" + x.Display, "XDG_CONFIG_HOME=" + configDir};
  launch.Unset = {"WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"};
  launch.Err = devkit::Sink::Discard;
  // mutter: its session bus and its runtime folder (dconf) go with it.
  launch.OwnGroup = true;
  // Looks at launch.Argv because argv has been moved from by now.
  if (launch.Argv[0] == "dbus-run-session") launch.Env.push_back("XDG_RUNTIME_DIR=" + configDir);
  return devkit::Start(launch);
}

}  // namespace

const char* NameOf(Manager m) {
  return m == Manager::Openbox ? "openbox" : "mutter";
}

Desktop StartDesktop(const Xvfb& x, Manager manager, bool panel) {
  Desktop d;
  d.ConfigDir = devkit::MakeTempDir("ravo-desktop-");
  d.Wm = StartOn(
      x, d.ConfigDir,
      manager == Manager::Openbox
          ? std::vector<std::string>{"openbox"}
          : std::vector<std::string>{"dbus-run-session", "--", "mutter", "--x11", "--replace"});
  // Returning early still hands back the process and the folder, so StopDesktop can clean up after
  // a failed start.
  if (!WaitFor([&] { return Managed(x); }, 20s)) {
    ADD_FAILURE() << NameOf(manager) << " did not start (is it installed?)";
    return d;
  }
  if (!WaitFor([&] { return WorkArea(x).has_value(); }, 10s))
    ADD_FAILURE() << NameOf(manager) << " published no work area";
  if (!panel) return d;
  // Without a connection the height is 0; no work area is lower than that, so the wait below runs
  // out and reports a failure.
  const int screenH = [&] {
    devkit::XConnection c(x.Display);
    return c.D ? DisplayHeight(c.D, DefaultScreen(c.D)) : 0;
  }();
  d.Panel = StartOn(x, d.ConfigDir, {"tint2"});
  // The panel lies along the bottom, so it shows in the height alone: on a screen 1100 high, a
  // panel of 30 leaves a work area of 1070.
  if (!WaitFor(
          [&] {
            const std::optional<ScreenRect> area = WorkArea(x);
            return area && area->H < screenH;
          },
          20s))
    ADD_FAILURE() << "tint2's panel took no room from the work area (is tint2 installed?)";
  return d;
}

// The folder goes last, because both processes were started with it as their configuration folder.
void StopDesktop(Desktop& d) {
  devkit::Stop(d.Panel);
  Stop(d.Wm);
  if (!d.ConfigDir.empty()) devkit::RemoveTree(d.ConfigDir);
}

std::optional<ScreenRect> WorkArea(const Xvfb& x) {
  devkit::XConnection c(x.Display);
  if (!c.D) return std::nullopt;
  const std::vector<long> v = RootCardinals(c.D, "_NET_WORKAREA");
  // The property holds x, y, width and height for each desktop in turn, so fewer than four values
  // make no rectangle.
  if (v.size() < 4) return std::nullopt;
  return ScreenRect{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                    static_cast<int>(v[3])};
}

ScreenRect OuterFrame(const Xvfb& x, const WindowInfo& w) {
  devkit::XConnection c(x.Display);
  if (!c.D) return {};
  XWindowAttributes a;
  // A window without a frame of its own is measured itself.
  const Window frame = w.Frame ? w.Frame : w.Id;
  if (!XGetWindowAttributes(c.D, frame, &a)) return {};
  // The translated origin lies inside the border. With a border of 1, an origin of (11, 21) and a
  // size of 200 × 100, the result is {10, 20, 202, 102}.
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(c.D, frame, DefaultRootWindow(c.D), 0, 0, &rx, &ry, &child);
  // The border of the frame window itself lies around its area.
  return ScreenRect{rx - a.border_width, ry - a.border_width, a.width + 2 * a.border_width,
                    a.height + 2 * a.border_width};
}

std::vector<std::string> WmStateOf(const Xvfb& x, const WindowInfo& w) {
  devkit::XConnection c(x.Display);
  std::vector<std::string> names;
  if (!c.D) return names;
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(c.D, w.Id, XInternAtom(c.D, "_NET_WM_STATE", False), 0, 32, False, XA_ATOM,
                         &type, &format, &n, &after, &data) == Success &&
      data && format == 32) {
    // Atom is an unsigned long, which matches how Xlib delivers items of format 32. The atoms are
    // numbers of this server, so they are turned into names while the connection is open.
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < n; ++i) {
      char* name = XGetAtomName(c.D, atoms[i]);
      if (name) names.emplace_back(name), XFree(name);
    }
  }
  if (data) XFree(data);
  return names;
}

// Also false when the state could not be read, since the list is then empty.
bool FullScreen(const Xvfb& x, const WindowInfo& w) {
  const std::vector<std::string> state = WmStateOf(x, w);
  return std::find(state.begin(), state.end(), "_NET_WM_STATE_FULLSCREEN") != state.end();
}

}  // namespace ravo::testing
