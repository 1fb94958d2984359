// Where an X11 window's drawing area really is on the screen. SDL keeps the position that it
// asked for or last heard of, which a window manager that places windows itself (weston's, for
// X11 programs) leaves wrong.
#pragma once

#include <optional>

struct SDL_Window;

namespace toolkit {

struct ScreenPoint {
  int X = 0, Y = 0;
};

// None for a window on another video driver and in builds without X11.
std::optional<ScreenPoint> XRootPosition(SDL_Window* window);

}  // namespace toolkit
