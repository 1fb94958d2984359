// The X resource database of the display that a window is on: the root window's
// RESOURCE_MANAGER text, as `xrdb -query` shows it.
#pragma once

#include <string>

struct SDL_Window;

namespace toolkit {

// Empty for a window on another video driver and in builds without X11.
std::string XResourcesOf(SDL_Window* window);

}  // namespace toolkit
