// The Wayland surface that SDL's Wayland driver shows the window on.
#pragma once

struct SDL_Window;

namespace toolkit {

// Commits the window's surface as it stands, without a new buffer. The title bar and borders
// are subsurfaces of it, and the compositor applies what they and an acknowledged configure
// changed (size, place, the active title bar, where input goes) only with a commit of the
// window's own surface. Does nothing for a window on another video driver and in builds without
// Wayland.
void CommitSurface(SDL_Window* window);

}  // namespace toolkit
