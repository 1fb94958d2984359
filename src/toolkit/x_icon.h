// The window's icon on X11 in every size that the program draws (_NET_WM_ICON), from which
// panels, task switchers and the window's title bar each take the size they show.
#pragma once

#include <vector>

#include "toolkit/raster.h"

struct SDL_Window;

namespace toolkit {

// False for a window on another video driver and in builds without X11, and when the icon
// cannot be set; SDL's own icon (one image) then serves.
bool SetXIcons(SDL_Window* window, const std::vector<Image>& icons);

// The _NET_WM_ICON property's values: for each image its width, height and then its pixels,
// row by row, as 0xAARRGGBB without premultiplied alpha.
std::vector<unsigned long> NetWmIcon(const std::vector<Image>& icons);

}  // namespace toolkit
