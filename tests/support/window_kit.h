// A kit for tests that drive real windows: a private Xvfb server, the program started on it,
// its window found by title, captured, clicked and closed as a window manager would close it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "devkit/displays.h"
#include "devkit/process.h"
#include "toolkit/color.h"

namespace ravo::testing {

// A private X server: its process and its display (":N").
using Xvfb = devkit::XServer;

// Starts Xvfb on a free display with one screen of w × h × depth; fails the test when it does not
// start. devkit::StopXvfb stops it.
Xvfb StartXvfb(int w = 1280, int h = 1100, int depth = 24);

// What a desktop session puts on the root window before programs start: the X resource
// database (RESOURCE_MANAGER, as `xrdb` loads it) and the part of the screen that its panels
// leave to windows (_NET_WORKAREA).
void SetRootResources(const Xvfb& x, const std::string& text);
void SetWorkArea(const Xvfb& x, int left, int top, int width, int height);

// A program started on an Xvfb display, with its standard error kept in a file.
struct GuiProcess {
  devkit::Process Proc;
  std::string StderrPath;
  bool OwnStderrFile = false;  // StartGuiProcess made the file, and EndGuiProcess removes it
};

// Starts `argv` with DISPLAY set to the server's display, GDK_SCALE removed and the extra
// "NAME=value" settings. Wait for it and Stop it through its Proc.
GuiProcess StartGuiProcess(const std::vector<std::string>& argv, const Xvfb& x,
                           const std::vector<std::string>& env = {});
std::string ReadStderr(const GuiProcess& p);
// Kills the program if it still runs and removes the standard error file that StartGuiProcess
// made for it.
void EndGuiProcess(GuiProcess& p);

struct WindowInfo {
  unsigned long Id = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;  // the drawing area, X and Y on the screen
  unsigned long Frame = 0;  // the window manager's frame around it, or Id under none
};

// The first mapped top-level window whose title is `title`, waiting up to `timeout`; under a
// window manager, the program's window inside the manager's frame.
std::optional<WindowInfo> FindWindow(const Xvfb& x, const std::string& title,
                                     std::chrono::milliseconds timeout);

struct MinimumSize {
  int Width = 0, Height = 0;
};
// The smallest size that the window's program allows (its WM_NORMAL_HINTS), when it has set one.
std::optional<MinimumSize> MinimumSizeOf(const Xvfb& x, const WindowInfo& w);

// The window's WM_CLASS: its instance and class names.
std::vector<std::string> ClassOf(const Xvfb& x, const WindowInfo& w);
// The sizes (width, height) of the images in the window's _NET_WM_ICON, in order.
std::vector<std::pair<int, int>> IconSizesOf(const Xvfb& x, const WindowInfo& w);

struct Capture {
  int Width = 0, Height = 0;
  std::vector<toolkit::Color> Pixels;
  toolkit::Color At(int px, int py) const { return Pixels[static_cast<size_t>(py) * Width + px]; }
};

// One pixel of the window as it is on the screen now (cheap enough to poll).
toolkit::Color PixelOf(const Xvfb& x, const WindowInfo& w, int px, int py);
// The window's content as it is on the screen now.
Capture CaptureWindow(const Xvfb& x, const WindowInfo& w);
// The whole screen.
Capture CaptureScreen(const Xvfb& x);
// Captures until `ready` holds for the capture or the time runs out; returns the last capture.
template <class Pred>
Capture CaptureWhen(const Xvfb& x, const WindowInfo& w, Pred ready,
                    std::chrono::milliseconds timeout);
bool SavePng(const Capture& c, const std::string& path);
// The part of the capture at (x, y) of w × h px, as far as the capture reaches.
Capture Crop(const Capture& c, int x, int y, int w, int h);
// With RAVO_SCREENSHOT_DIR set, saves the capture there as `name` (a PNG), for the pictures in
// docs/ and a look at what a test saw.
void SaveShot(const Capture& c, const std::string& name);

// The input helpers run xdotool (through RunToEnd: an argument vector, no shell) and fail the test
// when it fails.
// Moves the pointer to (px, py) in the window.
void MovePointer(const Xvfb& x, const WindowInfo& w, int px, int py);
// Moves the pointer to (px, py) in the window and clicks the left button.
void ClickAt(const Xvfb& x, const WindowInfo& w, int px, int py);
// Types keys into the window that has the keyboard focus, one after another, in xdotool's
// names: "Tab", "shift+Tab", "Return", "ctrl+q".
void PressKeys(const Xvfb& x, const std::vector<std::string>& keys);
// Gives `w` the X keyboard focus, which keys typed with PressKeys then reach wherever the
// pointer lies (under no window manager the focus otherwise follows the pointer).
void FocusWindow(const Xvfb& x, const WindowInfo& w);
// Sends WM_DELETE_WINDOW, as a window manager's close button does.
void CloseWindow(const Xvfb& x, const WindowInfo& w);

// A program on its own Xvfb, both stopped when the test ends, however it ends.
// `prepare` runs on the server before the program starts.
struct Session {
  Xvfb X;
  GuiProcess App;
  Session(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
          int w = 1280, int h = 1100, const std::function<void(const Xvfb&)>& prepare = {})
      : X(StartXvfb(w, h)) {
    if (prepare) prepare(X);
    App = StartGuiProcess(argv, X, env);
  }
  ~Session() {
    EndGuiProcess(App);
    StopXvfb(X);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

// Colours within `tol` in each channel.
bool Near(toolkit::Color a, toolkit::Color b, int tol = 2);

}  // namespace ravo::testing

#include "support/window_kit_inl.h"
