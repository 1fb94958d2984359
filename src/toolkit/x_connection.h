// The connection to the X display that SDL's X11 driver holds: what happens when it breaks.
#pragma once

#include <string>

struct SDL_Window;

namespace toolkit {

// From now on, when Xlib finds the connection to `window`'s X display broken (the X server
// ended, or the link to it dropped), it calls `lost` with the display's name on the thread that
// found out, instead of printing its own message and ending the process. Xlib does not let a
// program go on with a broken connection: when `lost` returns, Xlib ends the process with
// status 1. Does nothing for a window on another video driver and in builds without X11.
void OnConnectionLost(SDL_Window* window, void (*lost)(const std::string& display));

}  // namespace toolkit
