// Kept apart from the window for the same reason as x_resources.cpp: Xlib's header defines
// macros (None, Bool, Status) that clash with ordinary names.
#include "toolkit/x_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace toolkit {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

using IoErrorHandler = int (*)(Display*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using DisplayString = char* (*)(Display*);

void (*gLost)(const std::string&) = nullptr;
DisplayString gDisplayString = nullptr;

// Xlib's handler for a broken connection: one for the whole process, called on whichever thread
// touches the connection first after it broke.
int ConnectionLost(Display* display) {
  const char* name = display != nullptr && gDisplayString ? gDisplayString(display) : nullptr;
  gLost(name ? name : "");
  return 0;
}

}  // namespace
#endif

void OnConnectionLost(SDL_Window* window, void (*lost)(const std::string& display)) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // The libX11 that SDL loaded at run time (see x_resources.cpp). The handle stays open: the
  // handler set here serves for the life of the process.
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (!x11) return;
  auto set = reinterpret_cast<SetIoErrorHandler>(SDL_LoadFunction(x11, "XSetIOErrorHandler"));
  gDisplayString = reinterpret_cast<DisplayString>(SDL_LoadFunction(x11, "XDisplayString"));
  if (!set) return;
  gLost = lost;
  // Set after SDL opened the display, so this one serves. Without it the process ends with a line
  // of Xlib's own ("X connection to :0 broken") and status 1, and the program never hears of it.
  set(ConnectionLost);
#else
  (void)window;
  (void)lost;
#endif
}

}  // namespace toolkit
