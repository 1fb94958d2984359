// Kept apart from the window: it speaks to libwayland-client, which SDL loads at run time, through
// the two functions that a commit needs, looked up in the library that SDL already loaded.
#include "toolkit/wayland_surface.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
#include <wayland-client-protocol.h>
#endif

namespace toolkit {

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
namespace {

using MarshalFlags = wl_proxy* (*)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t,
                                   ...);
using GetVersion = uint32_t (*)(wl_proxy*);
using Flush = int (*)(wl_display*);

struct WaylandClient {
  MarshalFlags Marshal = nullptr;
  GetVersion Version = nullptr;
  Flush FlushDisplay = nullptr;
};

// The handle stays open for the life of the process, as SDL's own does.
const WaylandClient& Client() {
  static const WaylandClient client = [] {
    WaylandClient c;
    void* library = SDL_LoadObject("libwayland-client.so.0");
    if (!library) return c;
    c.Marshal = reinterpret_cast<MarshalFlags>(SDL_LoadFunction(library, "wl_proxy_marshal_flags"));
    c.Version = reinterpret_cast<GetVersion>(SDL_LoadFunction(library, "wl_proxy_get_version"));
    c.FlushDisplay = reinterpret_cast<Flush>(SDL_LoadFunction(library, "wl_display_flush"));
    return c;
  }();
  return client;
}

}  // namespace
#endif

void CommitSurface(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
      !info.info.wl.surface)
    return;
  const WaylandClient& c = Client();
  if (!c.Marshal || !c.Version || !c.FlushDisplay) return;
  auto* surface = reinterpret_cast<wl_proxy*>(info.info.wl.surface);
  c.Marshal(surface, WL_SURFACE_COMMIT, nullptr, c.Version(surface), 0);
  c.FlushDisplay(info.info.wl.display);
#else
  (void)window;
#endif
}

}  // namespace toolkit
