// The window's side of accessibility: whether anybody listens, and what goes to the module.
//
// A watcher thread asks the session bus whether accessibility is enabled (org.a11y.Bus's
// org.a11y.Status: IsEnabled or ScreenReaderEnabled, as GTK and Qt ask), through the libdbus
// that the process has loaded anyway, and goes on listening for those properties to change.
// Only once one of them is true does it load the accessibility module (module.h), which brings
// ATK, atk-bridge and GLib's main loop; from then on every frame is described. With no session
// bus (DBUS_SESSION_BUS_ADDRESS unset) or NO_AT_BRIDGE=1 nothing is started at all; with a bus
// but accessibility off, one idle thread waits on one connection.
//
//   watcher thread          frame-loop thread                     module's GLib thread
//   --------------          -----------------                     --------------------
//   asks, waits, loads  ->  BeginFrame: describe? do the clicks   serves the bus, emits events,
//                           that the module asked for             asks for clicks (Act) -----+
//                           EndFrame: tree, diff -> Publish ----> |                          |
//   entry thread: NoteWindow (place, focus) -> Move ------------> |      <- queued, Invalidate
#pragma once

#include <string>

#include "toolkit/click.h"
#include "toolkit/ops.h"

struct SDL_Window;

namespace toolkit {

struct Window;

// Entry thread, once the window exists: starts the watcher. The application and its frame are
// named `name` on the bus.
void StartAccessibility(Window& w, std::string name);

namespace accessibility {

// Whether the module is loaded and frames are described.
bool Listening();

// Frame-loop thread, as a frame starts: sets whether the frame is described, and does what the
// module asked for since (a click on a button that is on the screen, as Return on it would).
void BeginFrame(Ops& ops, InputState& in, int width, int height);
// Frame-loop thread, once the frame is laid out: its tree and what changed go to the module.
void EndFrame(const Ops& ops);
// Entry thread: where the window's drawing area is on the screen and whether it has the
// keyboard focus, told to the module when either changed.
void NoteWindow(SDL_Window* window, float pxPerPoint);

}  // namespace accessibility
}  // namespace toolkit
