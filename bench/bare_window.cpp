// The reference for the program's start: the least an SDL2 program does to show a frame. It opens
// a 1000 × 1000 px window titled "Bare window" and fills it through the window surface with the
// colour of the top of Ravo's background (100, 100, 0), so the same pixel probe sees both
// programs' first frames. It sets the SDL hints of the program's window that change what SDL
// loads and does at start (on X11, no GPU driver for the window surface among them; on Wayland,
// where SDL makes the window surface from a renderer, SDL's own default), then answers exposures
// until the window is closed.
#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kSide = 1000;

void Fill(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 100, 100, 0));
  SDL_UpdateWindowSurface(window);
}

}  // namespace

int main(int, char**) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "wayland") != 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow("Bare window", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, kSide, kSide, SDL_WINDOW_SHOWN);
  if (!window) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  Fill(window);
  SDL_Event ev;
  while (SDL_WaitEvent(&ev) == 1) {
    if (ev.type == SDL_QUIT) break;
    if (ev.type == SDL_WINDOWEVENT && (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                       ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
      Fill(window);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
