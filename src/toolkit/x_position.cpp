// Kept apart from the window for the same reason as x_resources.cpp: Xlib's header defines
// macros (None, Bool, Status) that clash with ordinary names.
#include "toolkit/x_position.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace toolkit {

std::optional<ScreenPoint> XRootPosition(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  // The libX11 that SDL loaded at run time (see x_resources.cpp).
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (!x11) return std::nullopt;
  using RootOf = ::Window (*)(Display*);
  using Translate = int (*)(Display*, ::Window, ::Window, int, int, int*, int*, ::Window*);
  auto root = reinterpret_cast<RootOf>(SDL_LoadFunction(x11, "XDefaultRootWindow"));
  auto translate = reinterpret_cast<Translate>(SDL_LoadFunction(x11, "XTranslateCoordinates"));
  std::optional<ScreenPoint> at;
  ScreenPoint p;
  ::Window child = 0;
  Display* display = info.info.x11.display;
  if (root && translate &&
      translate(display, info.info.x11.window, root(display), 0, 0, &p.X, &p.Y, &child))
    at = p;
  SDL_UnloadObject(x11);
  return at;
#else
  (void)window;
  return std::nullopt;
#endif
}

}  // namespace toolkit
