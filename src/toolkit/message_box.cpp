#include "toolkit/message_box.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <string>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(__linux__)
#include <poll.h>
#endif

namespace toolkit {
namespace {

// Whether the connection through which SDL serves `window` on X11 has been closed by the other
// end. The peer's close is seen on the socket without reading from it: Xlib's data stays put.
bool ConnectionClosed([[maybe_unused]] SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(__linux__)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      !info.info.x11.display)
    return false;
  pollfd socket{ConnectionNumber(info.info.x11.display), POLLRDHUP, 0};
  return poll(&socket, 1, 0) > 0 && (socket.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
#else
  return false;
#endif
}

// Before and after a box SDL raises the window that has the keyboard and lets go of the mouse
// that a window holds, through the program's own connection to the display. On a broken X
// connection Xlib would end the process from inside those calls, while the thread that found
// the connection broken is on its way to do the same.
bool OwnDisplayLost() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return ConnectionClosed(SDL_GetKeyboardFocus()) || ConnectionClosed(SDL_GetMouseFocus());
}

}  // namespace

bool ShowErrorBox(std::string_view title, std::string_view text) {
#if !defined(_WIN32) && !defined(__APPLE__) && !defined(__ANDROID__)
  // Without a display SDL would still start the desktop's dialog program, which has nothing to
  // show on and complains on the standard error stream.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
#endif
  if (OwnDisplayLost()) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, std::string(title).c_str(),
                                  std::string(text).c_str(), nullptr) == 0;
}

}  // namespace toolkit
