// The one program window, on SDL2.
//
// Threads, and who touches the connection to the display (X11 or Wayland):
//
//   entry thread (MainLoop)          frame-loop thread (NextEvent)         any thread
//   -----------------------          -----------------------------         ----------
//   owns the SDL window; the only    waits in NextEvent; builds each        Invalidate:
//   thread that calls SDL's video    frame's operation list (NewContext)    queues a frame
//   functions and reads its events   and rasterises it (Submit) into the    request for the
//        |                           pixels it was handed; never calls      sender thread
//        |  FrameEvent / DestroyEvent SDL                                         |
//        +------------------------------->  (queue under Mu)                      |
//        |                                       |                                |
//        |  <-- PresentEvent, RequestEvent --- sender thread (SendLoop) <---------+
//        |      pushed as SDL events           the one other thread that touches the
//        |                                     display: SDL_PushEvent wakes the entry
//        |                                     thread through it
//
// So only the entry thread and the sender thread ever talk to the display. A broken connection
// is met by one of them inside Xlib (DisplayLost), which posts a DestroyEvent with the failure;
// the frame loop, which never blocks on the display, takes it and ends the process.
//
// A frame: the entry thread hands the frame-loop thread a FrameEvent with the pixels to draw
// into (the window surface on X11, a locked streaming texture on Wayland), and leaves those
// pixels alone until Submit sends the PresentEvent back; it then shows them. Frames are made
// only on request (input, resizing, exposure, Invalidate) and at most once per display refresh;
// with nothing to do the window sleeps in the system's event queue. Ctrl+Q and Ctrl+W close the
// window as its close button does.
//
// On X11 frames are drawn straight into the window surface. On Wayland they are drawn into a
// streaming texture of the window's buffer size in px, at the output's buffer scale, which the
// window's renderer shows; the frame's metric is then that scale. A window that gives nothing
// to draw on ends the frame loop with a destroy event that carries the failure.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/clock.h"
#include "base/failure.h"
#include "toolkit/click.h"
#include "toolkit/layout.h"
#include "toolkit/ops.h"
#include "toolkit/raster.h"

namespace toolkit {

struct WindowOptions {
  std::string Title;
  float WidthDp = 0, HeightDp = 0;  // size of the drawing area
};

struct FrameEvent {
  base::Clock::time_point Now;
  Metric M;  // px per dp and per sp: the desktop's scale (see desktop_scale.h)
  int Width = 0, Height = 0;
  std::vector<InputEvent> Input;  // what happened since the previous frame
};

struct DestroyEvent {
  // None when the user closed the window; the failure when the system took it away (the
  // connection to the X display broke).
  std::optional<std::string> Error;
};

using WindowEvent = std::variant<FrameEvent, DestroyEvent>;

struct Window;

// Starts SDL's video with a driver that shows windows: the one that SDL_VIDEODRIVER names, else
// the first of SDL's that reaches a display (never one that shows nothing, such as offscreen).
// Fails when neither DISPLAY nor WAYLAND_DISPLAY is set or no display answers. Once, on the
// thread that will serve the window.
base::Result<void> StartVideo();
// Whether StartVideo found no display to show anything on (so a message box cannot be shown
// either). Any thread.
bool DisplayUnreachable();
// Whether neither DISPLAY nor WAYLAND_DISPLAY names a display (never where the platform's
// windows need neither).
bool NoDisplayNamed();

// Starts the video (StartVideo, which may have run already) and creates the window, not yet
// shown. Fails as StartVideo does.
base::Result<Window*> NewWindow();
// Applies the options in order: title, then size (computed with the desktop's scale now). The
// window is never larger than its display's usable area and opens wholly on it with its frame,
// centred: on a small display it keeps the scale and takes a smaller size. Once shown, the frame
// that the window manager tells places it again.
void SetOptions(Window& w, const WindowOptions& opts);
// Any thread: the smallest drawing area, in px, to which the user may shrink the window (as far
// as the display has room for it).
void SetMinimumSize(Window& w, int widthPx, int heightPx);
// Sets the window's icon from images of several sizes, the largest last (where the system takes
// one image, that one).
void SetIcons(Window& w, const std::vector<Image>& icons);
// Entry thread: shows the window and serves it for the life of the process. Never returns.
[[noreturn]] void MainLoop(Window& w);

// Frame-loop thread: blocks until the next frame or destroy event.
WindowEvent NextEvent(Window& w);
// Any thread: asks for a new frame.
void Invalidate(Window& w);
// Frame-loop thread: the buttons through which Tab and Shift+Tab move the keyboard focus, in
// that order (see click.h).
void SetFocusOrder(Window& w, std::vector<ClickState*> order);
// Frame-loop thread: the frame's context. Clears the operation list, routes the frame's input
// to the click trackers and sets the constraints to exactly the frame's size.
LayoutContext NewContext(Window& w, Ops& ops, const FrameEvent& e);
// Frame-loop thread: rasterises the operation list and shows it.
void Submit(Window& w, const Ops& ops);

}  // namespace toolkit
