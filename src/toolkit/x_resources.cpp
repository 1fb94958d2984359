// Kept apart from the window: Xlib's header, which SDL_syswm.h brings on X11 builds, defines
// macros (None, Bool, Status) that clash with ordinary names.
#include "toolkit/x_resources.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace toolkit {

std::string XResourcesOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  // SDL loads libX11 at run time instead of linking it, so that the program starts where there
  // is no X at all; the same loaded library answers here. Xlib read the database when SDL
  // opened the display.
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (!x11) return {};
  using ResourceString = char* (*)(Display*);
  auto read = reinterpret_cast<ResourceString>(SDL_LoadFunction(x11, "XResourceManagerString"));
  std::string text;
  if (read) {
    if (const char* s = read(info.info.x11.display)) text = s;
  }
  SDL_UnloadObject(x11);
  return text;
#else
  (void)window;
  return {};
#endif
}

}  // namespace toolkit
