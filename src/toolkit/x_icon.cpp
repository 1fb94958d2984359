// Kept apart from the window for the same reason as x_resources.cpp: Xlib's header defines
// macros (None, Bool, Status) that clash with ordinary names.
#include "toolkit/x_icon.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <cstring>

namespace toolkit {

std::vector<unsigned long> NetWmIcon(const std::vector<Image>& icons) {
  std::vector<unsigned long> values;
  for (const Image& icon : icons) {
    if (!icon.Surface || icon.Width <= 0 || icon.Height <= 0) continue;
    values.push_back(static_cast<unsigned long>(icon.Width));
    values.push_back(static_cast<unsigned long>(icon.Height));
    for (int y = 0; y < icon.Height; ++y) {
      const unsigned char* row = Pixels(icon) + static_cast<size_t>(y) * Stride(icon);
      for (int x = 0; x < icon.Width; ++x) {
        uint32_t p;
        std::memcpy(&p, row + static_cast<size_t>(x) * 4, 4);
        // cairo's pixels carry premultiplied alpha; the property's do not.
        const uint32_t a = p >> 24;
        auto channel = [&](int shift) -> uint32_t {
          const uint32_t v = (p >> shift) & 0xff;
          return a == 0 ? 0 : std::min<uint32_t>(255, (v * 255 + a / 2) / a);
        };
        values.push_back(
            static_cast<unsigned long>(a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0)));
      }
    }
  }
  return values;
}

bool SetXIcons(SDL_Window* window, const std::vector<Image>& icons) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  const std::vector<unsigned long> values = NetWmIcon(icons);
  if (values.empty()) return false;
  // The libX11 that SDL loaded at run time (see x_resources.cpp).
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (!x11) return false;
  using InternAtom = Atom (*)(Display*, const char*, int);
  using ChangeProperty =
      int (*)(Display*, ::Window, Atom, Atom, int, int, const unsigned char*, int);
  using Flush = int (*)(Display*);
  auto intern = reinterpret_cast<InternAtom>(SDL_LoadFunction(x11, "XInternAtom"));
  auto change = reinterpret_cast<ChangeProperty>(SDL_LoadFunction(x11, "XChangeProperty"));
  auto flush = reinterpret_cast<Flush>(SDL_LoadFunction(x11, "XFlush"));
  const bool ok = intern && change && flush;
  if (ok) {
    Display* display = info.info.x11.display;
    // Format 32 travels as longs in Xlib, whatever their size.
    change(display, info.info.x11.window, intern(display, "_NET_WM_ICON", 0),
           intern(display, "CARDINAL", 0), 32, PropModeReplace,
           reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
    flush(display);
  }
  SDL_UnloadObject(x11);
  return ok;
#else
  (void)window;
  (void)icons;
  return false;
#endif
}

}  // namespace toolkit
