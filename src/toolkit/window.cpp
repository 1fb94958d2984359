// The window on SDL2: what window.h describes, in these sections (search for "[SECTION]"):
//
//   The Window record   its state, grouped by the thread that owns it
//   The display         the video driver, the desktop's scale, the refresh interval
//   Placement           the window's size and place on the usable area with its frame, a window
//                       that the manager maximised left alone, the minimum size
//   Frames              the pixels a frame is drawn on (the window surface, the Wayland
//                       renderer's texture), handed to the frame loop and shown
//   Input               SDL's pointer and key events as the toolkit's; the keys that close
//   The sender thread   the window's own events pushed to SDL; a lost display reported
//   Handling events     the entry thread's dispatch of every SDL event
//   Starting the video  the drivers that show windows, the failure when none answers
//   Public functions    window.h's, in its order; the entry thread's main loop among them
#include "toolkit/window.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/ascii.h"
#include "base/clock.h"
#include "toolkit/accessibility/bridge.h"
#include "toolkit/desktop_scale.h"
#include "toolkit/placement.h"
#include "toolkit/wayland_surface.h"
#include "toolkit/x_connection.h"
#include "toolkit/x_icon.h"
#include "toolkit/x_position.h"
#include "toolkit/x_refusal.h"
#include "toolkit/x_resources.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace toolkit {

// The window surface's pixels, when they have the layout of cairo's images (32 bits in native
// order, red in bits 16-23) and a frame is drawn straight into them.
struct SurfacePixels {
  unsigned char* Data = nullptr;
  int Width = 0, Height = 0, Pitch = 0;
};

// [SECTION] The Window record

// The window's state, grouped by the thread that owns it (see the table at the head of
// window.h). Sdl and WithRenderer are set once, before any other thread starts.
struct Window {
  SDL_Window* Sdl = nullptr;
  // Wayland: SDL's driver there has no window surface of the buffer's own size, so frames go
  // through a renderer into a streaming texture of the window's size in px, which the
  // compositor shows at the output's scale. False on X11, where the window surface serves.
  bool WithRenderer = false;

  // Any thread: the window's own SDL events, which wait here for the sender thread (Send), at
  // most one of each kind.
  struct SharedState {
    Uint32 RequestEvent = 0;  // "make a frame", pushed by Invalidate from any thread
    Uint32 PresentEvent = 0;  // "a submitted frame is ready", pushed by Submit
    Uint32 MinimumEvent = 0;  // "the minimum size changed", pushed by SetMinimumSize
    std::mutex OutboxMu;
    std::condition_variable OutboxReady;
    std::vector<Uint32> Outbox;
    std::atomic<bool> Lost{false};  // the connection to the display broke
  } Shared;

  // The entry thread's: SDL's window and renderer, the placement, the frames' pacing.
  struct EntryState {
    SDL_Renderer* Renderer = nullptr;  // Wayland only
    SDL_Texture* Texture = nullptr;
    int TextureW = 0, TextureH = 0;
    bool TextureLocked = false;
    Metric M;
    // SDL's window sizes are in points: px on X11, px / buffer scale on Wayland.
    float PxPerPoint = 1;
    bool FramePending = true;  // the first frame is owed
    bool FrameInFlight = false;
    bool Closing = false;
    // Until the window manager has told the frame's size (or the time for it has passed), the
    // window is placed with the room kept for a frame; then once more with the frame.
    bool FramePlaced = false;
    base::Clock::time_point ShownAt;
    // Some window managers place windows themselves and leave the position asked alone
    // (weston's for X11 programs, below its own panel): a while after placing, the window is
    // checked.
    std::optional<base::Clock::time_point> CheckAt;
    bool MovedOnScreen = false;
    // The program's minimum size arrived while the window manager had sized the window itself:
    // applied once the window is restored.
    bool MinimumOwed = false;
    base::Clock::time_point LastFrameSent;
    base::Clock::duration RefreshInterval = std::chrono::microseconds(16667);
    std::vector<InputEvent> Input;
    int WantW = 0, WantH = 0;            // the drawing area's size as the options ask, in px
    bool FrameOnSurface = false;         // the frame in flight is drawn on the window surface
    unsigned char* Populated = nullptr;  // the window surface whose memory is mapped in whole
  } Entry;

  // Between the entry thread and the frame-loop thread, under Mu.
  struct HandOverState {
    std::mutex Mu;
    std::condition_variable Ready;
    std::deque<WindowEvent> Events;        // for the frame-loop thread
    Image Front;                           // the submitted frame, waiting to be shown
    std::optional<SurfacePixels> Surface;  // where the frame in flight is drawn, when not in Back
    int MinW = 0, MinH = 0;  // the smallest drawing area that the program allows, in px
  } HandOver;

  // The frame-loop thread's.
  struct LoopState {
    Image Back;       // the frame being drawn, when it is not drawn on the window surface
    Image OnSurface;  // the window surface as an image, while a frame is drawn on it
    InputState In;
  } Loop;
};

namespace {

// [SECTION] The display: driver, scale, refresh

bool OnWayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::string_view(driver) == "wayland";
}

// The window's px per point: the buffer scale that SDL chose for the output it is on (Wayland),
// else 1.
float PixelRatio(const Window& w) {
  int points = 0, px = 0, unusedH = 0;
  SDL_GetWindowSize(w.Sdl, &points, &unusedH);
  if (w.Entry.Renderer)
    SDL_GetRendererOutputSize(w.Entry.Renderer, &px, &unusedH);
  else
    SDL_GetWindowSizeInPixels(w.Sdl, &px, &unusedH);
  if (points <= 0 || px <= 0) return 1;
  return static_cast<float>(px) / static_cast<float>(points);
}

// The desktop's scale for the window. Xft.dpi and GDK_SCALE are settings of X11 desktops; on
// Wayland the compositor tells the output's scale, and the window's buffer has that many px per
// point; on Windows the DPI that SDL reports is the monitor's scale (the manifest declares
// per-monitor DPI awareness).
float DisplayScale(const Window& w) {
  if (w.WithRenderer) return PixelRatio(w);
  ScaleSources sources;
  std::string resources;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string_view(driver) == "x11") {
    resources = XResourcesOf(w.Sdl);
    sources.XResources = resources;
    sources.GdkScale = std::getenv("GDK_SCALE");
  }
  int display = SDL_GetWindowDisplayIndex(w.Sdl);
  if (display < 0) display = 0;
  // Some X servers (Xvfb among them) report no DPI.
  float ddpi = 0;
  if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0) sources.Dpi = ddpi;
  return DesktopScale(sources);
}

// px in SDL's points.
int Points(const Window& w, int px) {
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(px) / w.Entry.PxPerPoint)));
}

base::Clock::duration RefreshOf(SDL_Window* sdl) {
  SDL_DisplayMode mode;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(sdl));
  if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    return std::chrono::microseconds(1000000 / mode.refresh_rate);
  return std::chrono::microseconds(16667);
}

// [SECTION] Placement: size and place on the usable area, with the frame

// The frame that the window manager has put around the drawing area, once it has told.
std::optional<FrameExtents> ReportedFrame(const Window& w) {
  FrameExtents f;
  if (SDL_GetWindowBordersSize(w.Sdl, &f.Top, &f.Left, &f.Bottom, &f.Right) != 0) return {};
  if (!f.Top && !f.Left && !f.Bottom && !f.Right) return {};
  return f;
}

// Until then (and under no window manager), a title bar's and thin borders' worth of room.
FrameExtents FrameOf(const Window& w) {
  const int bar = Points(w, Dp(w.Entry.M, 40)), side = Points(w, Dp(w.Entry.M, 4));
  return ReportedFrame(w).value_or(FrameExtents{bar, side, side, side});
}

// Puts the drawing area's top left corner at (x, y). A window manager takes a position asked
// for a window as the place of its frame's corner; SDL allows for the frame once the window
// manager has told its size, and until then the frame kept for it is allowed for here. (Under
// no window manager the drawing area then lies that much up and left, still on the display.)
void MoveClient(const Window& w, int x, int y) {
  if (ReportedFrame(w)) {
    SDL_SetWindowPosition(w.Sdl, x, y);
    return;
  }
  const FrameExtents kept = FrameOf(w);
  SDL_SetWindowPosition(w.Sdl, x - kept.Left, y - kept.Top);
}

// The part of the window's display that panels and docks leave to windows.
std::optional<Rect> UsableArea(const Window& w) {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(w.Sdl));
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(display, &r) == 0 || SDL_GetDisplayBounds(display, &r) == 0) {
    if (r.w > 0 && r.h > 0) return Rect{r.x, r.y, r.w, r.h};
  }
  return std::nullopt;
}

// Sizes the window as the options ask, but no larger than its display's usable area, and
// centres it there with its frame. In points, as SDL sizes and places windows.
void Fit(Window& w) {
  const int wantW = Points(w, w.Entry.WantW), wantH = Points(w, w.Entry.WantH);
  const std::optional<Rect> usable = UsableArea(w);
  if (!usable) {
    SDL_SetWindowSize(w.Sdl, wantW, wantH);
    SDL_SetWindowPosition(w.Sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return;
  }
  const Rect r = PlaceWindow({0, 0, wantW, wantH}, *usable, FrameOf(w));
  SDL_SetWindowSize(w.Sdl, r.W, r.H);
  MoveClient(w, r.X, r.Y);
}

// The window manager has sized the window itself: maximised, or full screen. The program then
// leaves its size and place alone, since asking for either takes it out of that state (SDL's
// minimum size comes with a resize and a move, and mutter takes a window that is then as large
// as the screen for one that wants to be full screen, without a title bar).
bool ManagerSized(const Window& w) {
  return (SDL_GetWindowFlags(w.Sdl) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0;
}

// Gives the window the program's minimum size, as far as the display has room for it; a window
// that grew to it is moved back onto the usable area. A window that the manager sized gets it
// when it is restored.
void ApplyMinimum(Window& w) {
  w.Entry.MinimumOwed = ManagerSized(w);
  if (w.Entry.MinimumOwed) return;
  int minW = 0, minH = 0;
  {
    std::lock_guard lock(w.HandOver.Mu);
    minW = w.HandOver.MinW, minH = w.HandOver.MinH;
  }
  // In points, rounded up so that the drawing area is never below the minimum in px.
  const auto up = [&](int px) {
    return static_cast<int>(std::ceil(static_cast<float>(px) / w.Entry.PxPerPoint - 0.001f));
  };
  minW = up(minW), minH = up(minH);
  const std::optional<Rect> usable = UsableArea(w);
  const FrameExtents frame = FrameOf(w);
  if (usable) {
    const Rect room = Room(*usable, frame);
    minW = std::min(minW, room.W), minH = std::min(minH, room.H);
  }
  Rect before;
  SDL_GetWindowSize(w.Sdl, &before.W, &before.H);
  SDL_SetWindowMinimumSize(w.Sdl, std::max(1, minW), std::max(1, minH));
  Rect client;
  SDL_GetWindowPosition(w.Sdl, &client.X, &client.Y);
  SDL_GetWindowSize(w.Sdl, &client.W, &client.H);
  // Only a window that this made larger is moved: one that the user placed stays where it is
  // (the scale, and with it the minimum, can change while the user drags the window across).
  if (!usable || (client.W == before.W && client.H == before.H)) return;
  const Rect inside = KeepInside(client, *usable, frame);
  if (!(inside == client)) MoveClient(w, inside.X, inside.Y);
}

// How long a window manager may take to frame the shown window and tell the frame's size, and
// then to put it where it goes.
constexpr auto kFrameWait = std::chrono::seconds(1);
constexpr auto kPlaceWait = std::chrono::milliseconds(500);

// Shown, the window is framed: once the window manager tells how large the frame is, the window
// is sized and placed again with it instead of the room kept for it, so that the whole frame
// lies on the usable area.
void PlaceInFrame(Window& w) {
  if (w.Entry.FramePlaced) return;
  if (ManagerSized(w)) {
    w.Entry.FramePlaced = true;
    return;
  }
  if (ReportedFrame(w)) {
    w.Entry.FramePlaced = true;
    Fit(w);
  } else if (base::Clock::now() - w.Entry.ShownAt > kFrameWait) {
    w.Entry.FramePlaced = true;
  }
  if (w.Entry.FramePlaced) w.Entry.CheckAt = base::Clock::now() + kPlaceWait;
}

// Once placed: a window that the window manager put elsewhere than asked, partly off the usable
// area, is moved back onto it; where that does not take (the manager keeps its own place), it is
// made smaller, so that its whole frame shows. The user's own moves and sizes come later and are
// left alone.
void KeepOnScreen(Window& w) {
  if (!w.Entry.CheckAt || base::Clock::now() < *w.Entry.CheckAt) return;
  w.Entry.CheckAt.reset();
  if (ManagerSized(w)) return;
  const std::optional<Rect> usable = UsableArea(w);
  if (!usable) return;
  // A frame that the window manager did not tell is allowed for below and to the right only:
  // above and to the left the window has no frame under no window manager, and one that frames
  // it without telling has put the frame there itself.
  const FrameExtents kept = FrameOf(w);
  const FrameExtents frame = ReportedFrame(w).value_or(FrameExtents{0, 0, kept.Bottom, kept.Right});
  Rect client;
  SDL_GetWindowPosition(w.Sdl, &client.X, &client.Y);
  SDL_GetWindowSize(w.Sdl, &client.W, &client.H);
  if (const std::optional<ScreenPoint> at = XRootPosition(w.Sdl))
    client.X = at->X, client.Y = at->Y;
  const Rect inside = KeepInside(client, *usable, frame);
  if (inside == client) return;
  if (!w.Entry.MovedOnScreen) {
    w.Entry.MovedOnScreen = true;
    MoveClient(w, inside.X, inside.Y);
    w.Entry.CheckAt = base::Clock::now() + kPlaceWait;
    return;
  }
  // Only the part from the window's corner to the usable area's far edges is the window's.
  const Rect room = Room(*usable, frame);
  const int width = std::min(client.W, std::max(1, room.X + room.W - std::max(client.X, room.X)));
  const int height = std::min(client.H, std::max(1, room.Y + room.H - std::max(client.Y, room.Y)));
  SDL_SetWindowSize(w.Sdl, width, height);
}

// [SECTION] Frames: where they are drawn, handed over and shown

void Post(Window& w, WindowEvent e) {
  {
    std::lock_guard lock(w.HandOver.Mu);
    w.HandOver.Events.push_back(std::move(e));
  }
  w.HandOver.Ready.notify_one();
}

// The window surface's pixels, when the frame can be drawn straight into them: that spares a
// second frame-sized image and the copy from it. Entry thread only, and only while no frame is
// in flight: SDL frees the surface and makes a new one here after the window was resized.
std::optional<SurfacePixels> DrawablePixels(SDL_Window* sdl) {
  SDL_Surface* s = SDL_GetWindowSurface(sdl);
  if (!s || !s->pixels || SDL_MUSTLOCK(s) || s->w <= 0 || s->h <= 0) return std::nullopt;
  const Uint32 format = s->format->format;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return std::nullopt;
  if (s->pitch % 4 != 0 || s->pitch / 4 < s->w) return std::nullopt;
  return SurfacePixels{static_cast<unsigned char*>(s->pixels), s->w, s->h, s->pitch};
}

// Maps a new window surface's memory in with one call. A frame writes every pixel, and on its
// first frame the kernel would otherwise take one fault for each 4 KiB of a surface of several
// MiB, each of them costing more than the drawing of its pixels.
void Populate(const SurfacePixels& s) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(s.Data);
  const uintptr_t end = begin + static_cast<uintptr_t>(s.Pitch) * static_cast<uintptr_t>(s.Height);
  const uintptr_t first = (begin + page - 1) / page * page;
  const uintptr_t last = end / page * page;
  // Whole pages only; a kernel without MADV_POPULATE_WRITE refuses, and the faults come as before.
  if (last > first) madvise(s.Data + (first - begin), last - first, MADV_POPULATE_WRITE);
#else
  (void)s;
#endif
}

// The failure when the window gives nothing to draw on: the frame loop ends with it, rather
// than the program running on with no window a person can see.
void CannotDraw(Window& w) {
  if (!w.Entry.Closing)
    Post(w, DestroyEvent{std::string("cannot draw in the window: ") + SDL_GetError()});
  w.Entry.Closing = true;
}

// Wayland: SDL's driver there has no window surface of its own (it would make one from a
// renderer, at the window's size in points), so frames go through a renderer of our own, in px.
// Made once the window has its size, so that the compositor places it at that size. Presents
// are paced by the main loop, not by waiting for the display.
bool MakeRenderer(Window& w) {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  w.Entry.Renderer = SDL_CreateRenderer(w.Sdl, -1, 0);
  if (w.Entry.Renderer) w.Entry.PxPerPoint = PixelRatio(w);
  return w.Entry.Renderer != nullptr;
}

// Wayland: the streaming texture, as large as the window's buffer in px, locked for the frame.
std::optional<SurfacePixels> TexturePixels(Window& w) {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(w.Entry.Renderer, &width, &height) != 0 || width <= 0 ||
      height <= 0)
    return std::nullopt;
  if (!w.Entry.Texture || width != w.Entry.TextureW || height != w.Entry.TextureH) {
    if (w.Entry.Texture) SDL_DestroyTexture(w.Entry.Texture);
    w.Entry.Texture = SDL_CreateTexture(w.Entry.Renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, width, height);
    w.Entry.TextureW = w.Entry.Texture ? width : 0, w.Entry.TextureH = w.Entry.Texture ? height : 0;
    if (!w.Entry.Texture) return std::nullopt;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(w.Entry.Texture, nullptr, &pixels, &pitch) != 0 || !pixels)
    return std::nullopt;
  w.Entry.TextureLocked = true;
  return SurfacePixels{static_cast<unsigned char*>(pixels), width, height, pitch};
}

// Hands the next frame to the frame-loop thread. Until it comes back (Present) the entry thread
// leaves the window surface alone: it neither shows it nor asks SDL for it.
void SendFrame(Window& w) {
  int width = 0, height = 0;
  SDL_GetWindowSize(w.Sdl, &width, &height);
  std::optional<SurfacePixels> surface;
  if (w.Entry.Renderer) {
    // The buffer scale changes with the output that the window is on.
    const float ratio = PixelRatio(w);
    if (ratio != w.Entry.PxPerPoint) {
      w.Entry.PxPerPoint = ratio;
      w.Entry.M.PxPerDp = w.Entry.M.PxPerSp = DisplayScale(w);
    }
    surface = TexturePixels(w);
    if (!surface) {
      CannotDraw(w);
      return;
    }
  } else {
    surface = DrawablePixels(w.Sdl);
  }
  if (surface) width = surface->Width, height = surface->Height;
  w.Entry.FrameOnSurface = surface.has_value();
  if (surface && surface->Data != w.Entry.Populated) {
    Populate(*surface);
    w.Entry.Populated = surface->Data;
  }
  {
    std::lock_guard lock(w.HandOver.Mu);
    w.HandOver.Surface = surface;
  }
  accessibility::NoteWindow(w.Sdl, w.Entry.PxPerPoint);  // accessibility: where the frame goes
  FrameEvent f{base::Clock::now(), w.Entry.M, width, height, std::move(w.Entry.Input)};
  w.Entry.Input.clear();
  w.Entry.FramePending = false;
  w.Entry.FrameInFlight = true;
  w.Entry.LastFrameSent = f.Now;
  Post(w, std::move(f));
}

// Wayland: the drawn texture to the window's buffer.
void PresentTexture(Window& w) {
  if (w.Entry.TextureLocked) SDL_UnlockTexture(w.Entry.Texture);
  w.Entry.TextureLocked = false;
  if (SDL_RenderCopy(w.Entry.Renderer, w.Entry.Texture, nullptr, nullptr) != 0) {
    CannotDraw(w);
    return;
  }
  SDL_RenderPresent(w.Entry.Renderer);
  // The window was resized, or moved to an output of another scale, while this frame was drawn.
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(w.Entry.Renderer, &width, &height);
  if (width != w.Entry.TextureW || height != w.Entry.TextureH) w.Entry.FramePending = true;
}

void Present(Window& w) {
  if (w.Entry.Renderer) {
    PresentTexture(w);
    return;
  }
  if (w.Entry.FrameOnSurface) {
    // SDL refuses a surface that a resize has made stale: the frame is drawn again at the new size.
    if (SDL_UpdateWindowSurface(w.Sdl) != 0) w.Entry.FramePending = true;
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(w.Sdl);
  if (!surface) {
    CannotDraw(w);
    return;
  }
  int frontW = 0, frontH = 0;
  {
    std::lock_guard lock(w.HandOver.Mu);
    if (!w.HandOver.Front.Surface) return;
    frontW = w.HandOver.Front.Width, frontH = w.HandOver.Front.Height;
    const int width = std::min(surface->w, frontW);
    const int height = std::min(surface->h, frontH);
    if (width > 0 && height > 0) {
      SDL_LockSurface(surface);
      SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, Pixels(w.HandOver.Front),
                        Stride(w.HandOver.Front), surface->format->format, surface->pixels,
                        surface->pitch);
      SDL_UnlockSurface(surface);
    }
  }
  // Not under the lock: showing the frame talks to the display, and a broken connection to it
  // ends in DisplayLost, which takes the lock.
  SDL_UpdateWindowSurface(w.Sdl);
  // The window was resized while this frame was drawn: draw it again at the new size.
  if (surface->w != frontW || surface->h != frontH) w.Entry.FramePending = true;
}

// [SECTION] Input: SDL's events to the toolkit's, and closing

InputEvent PointerEvent(InputEvent::Kind k, float x, float y) {
  return InputEvent{k, {x, y}, Key::Other, base::Clock::now()};
}

constexpr Uint16 kCommandMods = KMOD_CTRL | KMOD_ALT | KMOD_GUI;

Key KeyOf(const SDL_Keysym& k) {
  if (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) return Key::Return;
  if (k.sym == SDLK_SPACE) return Key::Space;
  if (k.sym == SDLK_ESCAPE) return Key::Escape;
  // Ctrl+Tab and Alt+Tab belong to others (the window manager, tabbed programs).
  if (k.sym == SDLK_TAB && !(k.mod & kCommandMods)) return Key::Tab;
  return Key::Other;
}

// Ctrl+Q and Ctrl+W, which close a window like its close button.
bool CloseKey(const SDL_Keysym& k) {
  return (k.sym == SDLK_q || k.sym == SDLK_w) && (k.mod & KMOD_CTRL) &&
         !(k.mod & (KMOD_ALT | KMOD_GUI));
}

void Close(Window& w) {
  if (!w.Entry.Closing) Post(w, DestroyEvent{});
  w.Entry.Closing = true;
}

// [SECTION] The sender thread and a lost display

// Any thread: hands one of the window's own events to the sender thread, which pushes it into
// SDL's queue for the entry thread.
void Send(Window& w, Uint32 type) {
  {
    std::lock_guard lock(w.Shared.OutboxMu);
    if (std::find(w.Shared.Outbox.begin(), w.Shared.Outbox.end(), type) != w.Shared.Outbox.end())
      return;
    w.Shared.Outbox.push_back(type);
  }
  w.Shared.OutboxReady.notify_one();
}

// The sender thread. A push wakes the entry thread through the display connection, so it may be
// the first to meet a broken connection, and Xlib then holds the pushing thread (DisplayLost):
// pushed from here, never from the frame loop, which must go on to take the destroy event.
void SendLoop(Window& w) {
  std::unique_lock lock(w.Shared.OutboxMu);
  for (;;) {
    w.Shared.OutboxReady.wait(lock, [&] { return !w.Shared.Outbox.empty(); });
    std::array<Uint32, 3> types{};
    const size_t n = std::min(w.Shared.Outbox.size(), types.size());
    std::copy_n(w.Shared.Outbox.begin(), n, types.begin());
    w.Shared.Outbox.clear();
    lock.unlock();
    for (size_t i = 0; i < n; ++i) {
      SDL_Event ev{};
      ev.type = types[i];
      SDL_PushEvent(&ev);
    }
    lock.lock();
  }
}

// The window whose display connection DisplayLost reports: the process's one window.
Window* gWindow = nullptr;

// How long a thread that met the broken connection waits for the frame loop to take the
// destroy event and end the process with its fatal line and status 1: the frame it may be
// drawing first takes milliseconds, so five seconds is far more than it needs even on a loaded
// machine. Not for ever: Xlib's own exit, silent but still with status 1, stays the last resort
// should the frame loop be stuck.
constexpr auto kLostReportTime = std::chrono::seconds(5);

// Called by Xlib on the thread that found the connection to the display broken: the entry
// thread or the sender thread, the only ones that touch it. The frame loop gets a destroy event
// with the failure and ends the process. Xlib ends the process too, with status 1 but without a
// word, as soon as this returns: so it returns only when the frame loop has not done so in time.
void DisplayLost(const std::string& display) {
  Window& w = *gWindow;
  if (!w.Shared.Lost.exchange(true))
    Post(w, DestroyEvent{"lost the connection to the display \"" + display + "\""});
  std::this_thread::sleep_for(kLostReportTime);
}

// [SECTION] Handling the entry thread's events

void Handle(Window& w, const SDL_Event& ev) {
  using K = InputEvent::Kind;
  if (ev.type == w.Shared.RequestEvent) {
    w.Entry.FramePending = true;
    return;
  }
  if (ev.type == w.Shared.PresentEvent) {
    w.Entry.FrameInFlight = false;
    Present(w);
    return;
  }
  if (ev.type == w.Shared.MinimumEvent) {
    ApplyMinimum(w);
    return;
  }
  switch (ev.type) {
    case SDL_QUIT:
      Close(w);
      break;
    case SDL_WINDOWEVENT:
      // Wayland: what a configure or the title bar changed takes effect at once, not with the
      // next frame, which may wait for the compositor to give a buffer back.
      if (w.WithRenderer) CommitSurface(w.Sdl);
      accessibility::NoteWindow(w.Sdl,
                                w.Entry.PxPerPoint);  // accessibility: moved, focus in or out
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          Close(w);
          break;
        case SDL_WINDOWEVENT_LEAVE:
          w.Entry.Input.push_back(PointerEvent(K::PointerLeave, 0, 0));
          w.Entry.FramePending = true;
          break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          w.Entry.PxPerPoint = PixelRatio(w);
          w.Entry.M.PxPerDp = w.Entry.M.PxPerSp = DisplayScale(w);
          w.Entry.RefreshInterval = RefreshOf(w.Sdl);
          w.Entry.FramePending = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
          if (w.Entry.MinimumOwed) ApplyMinimum(w);
          w.Entry.FramePending = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          w.Entry.FramePending = true;
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEMOTION:
      w.Entry.Input.push_back(PointerEvent(K::PointerMove, ev.motion.x, ev.motion.y));
      w.Entry.FramePending = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button != SDL_BUTTON_LEFT) break;
      w.Entry.Input.push_back(
          PointerEvent(ev.type == SDL_MOUSEBUTTONDOWN ? K::PointerPress : K::PointerRelease,
                       ev.button.x, ev.button.y));
      w.Entry.FramePending = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (ev.key.repeat) break;
      if (ev.type == SDL_KEYDOWN && CloseKey(ev.key.keysym)) {
        Close(w);
        break;
      }
      w.Entry.Input.push_back(InputEvent{ev.type == SDL_KEYDOWN ? K::KeyPress : K::KeyRelease,
                                         {},
                                         KeyOf(ev.key.keysym),
                                         base::Clock::now(),
                                         (ev.key.keysym.mod & KMOD_SHIFT) != 0});
      w.Entry.FramePending = true;
      break;
    default:
      break;
  }
}

// [SECTION] Starting the video

bool Unset(const char* name) {
  const char* value = std::getenv(name);
  return !value || !*value;
}

// SDL's drivers that show nothing to anybody: without a display SDL falls back to them, and the
// program would run on with no window. Only a driver named in SDL_VIDEODRIVER may be one.
bool Invisible(const char* driver) {
  for (const char* name : {"offscreen", "dummy", "evdev"})
    if (driver && base::EqualsIgnoringAsciiCase(driver, name)) return true;
  return false;
}

// SDL's video drivers in its own order, without the invisible ones: "x11,wayland,KMSDRM".
std::string VisibleDrivers() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (!name || Invisible(name)) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

// No display answered the program (StartVideo failed to reach one).
std::atomic<bool> gUnreachable{false};

// The failure when no driver that shows a window could start.
std::string NoDisplay() {
#if defined(_WIN32) || defined(__APPLE__) || defined(__ANDROID__)
  return std::string("cannot open the window: ") + SDL_GetError();
#else
  // An X server that answered but refused the program says why.
  if (!Unset("DISPLAY")) {
    if (const std::optional<std::string> why = XRefusal(std::getenv("DISPLAY")))
      return "cannot open the window: the X server of DISPLAY \"" +
             std::string(std::getenv("DISPLAY")) + "\" refused the connection: " + *why;
  }
  std::string where;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!where.empty()) where += ", ";
    where += name;
    where += Unset(name) ? std::string(" not set") : std::string(" \"") + std::getenv(name) + "\"";
  }
  return "cannot open the window: no display answers (" + where + ")";
#endif
}

}  // namespace

// [SECTION] The public functions (window.h), in its order

base::Result<void> StartVideo() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SDL's X11 driver drops a button press that comes within 10 ms of the window taking the
  // focus: a click that gives the window the focus (as window managers hand it over with the
  // press), or a quick first click on a window that took the focus as it was shown, would do
  // nothing.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Frames are drawn by cairo in memory; copying them to an X11 window needs no GPU driver, and
  // loading one (Mesa with LLVM) would cost some 70 MB of memory and start-up time. (On Wayland
  // the window's own renderer draws; see below.)
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const bool driverChosen = !Unset("SDL_VIDEODRIVER");
  if (!driverChosen) {
    if (NoDisplayNamed()) {
      gUnreachable = true;
      return {
          base::NewFailure("cannot open the window: no display (neither DISPLAY nor "
                           "WAYLAND_DISPLAY is set)")};
    }
    // When no display answers, SDL falls back to a driver that shows nothing: offer it only
    // the drivers that show a window.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, VisibleDrivers().c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (driverChosen)
      return {base::NewFailure(std::string("cannot open the window: ") + SDL_GetError())};
    gUnreachable = true;
    return {base::NewFailure(NoDisplay())};
  }
  // SDL before 2.0.22 knows no driver hint, and an SDL with no visible driver takes an empty
  // list for none: either may still have fallen back to an invisible one.
  if (!driverChosen && Invisible(SDL_GetCurrentVideoDriver())) {
    SDL_Quit();
    gUnreachable = true;
    return {base::NewFailure(NoDisplay())};
  }
  return {};
}

bool DisplayUnreachable() {
  return gUnreachable;
}

bool NoDisplayNamed() {
#if !defined(_WIN32) && !defined(__APPLE__) && !defined(__ANDROID__)
  return Unset("DISPLAY") && Unset("WAYLAND_DISPLAY");
#else
  return false;
#endif
}

base::Result<Window*> NewWindow() {
  if (base::Result<void> started = StartVideo(); !started.Ok())
    return {nullptr, std::move(started.Error)};
  auto* w = new Window;
  // On Wayland the buffer takes the output's scale (px per point), so text is drawn sharp at
  // scale 2 instead of being enlarged by the compositor.
  const bool wayland = OnWayland();
  w->WithRenderer = wayland;
  w->Sdl = SDL_CreateWindow(
      "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 100, 100,
      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | (wayland ? SDL_WINDOW_ALLOW_HIGHDPI : 0));
  if (!w->Sdl) {
    delete w;
    return {nullptr, base::NewFailure(std::string("cannot create the window: ") + SDL_GetError())};
  }
  w->Shared.RequestEvent = SDL_RegisterEvents(3);
  w->Shared.PresentEvent = w->Shared.RequestEvent + 1;
  w->Shared.MinimumEvent = w->Shared.RequestEvent + 2;
  w->Shared.Outbox.reserve(3);
  gWindow = w;
  OnConnectionLost(w->Sdl, DisplayLost);
  std::thread([w] { SendLoop(*w); }).detach();
  return {w, {}};
}

void SetOptions(Window& w, const WindowOptions& opts) {
  SDL_SetWindowTitle(w.Sdl, opts.Title.c_str());
  w.Entry.PxPerPoint = PixelRatio(w);
  w.Entry.M.PxPerDp = w.Entry.M.PxPerSp = DisplayScale(w);
  w.Entry.WantW = Dp(w.Entry.M, opts.WidthDp), w.Entry.WantH = Dp(w.Entry.M, opts.HeightDp);
  Fit(w);
  w.Entry.RefreshInterval = RefreshOf(w.Sdl);
}

void SetMinimumSize(Window& w, int widthPx, int heightPx) {
  {
    std::lock_guard lock(w.HandOver.Mu);
    w.HandOver.MinW = widthPx, w.HandOver.MinH = heightPx;
  }
  Send(w, w.Shared.MinimumEvent);
}

void SetIcons(Window& w, const std::vector<Image>& icons) {
  if (icons.empty() || SetXIcons(w.Sdl, icons)) return;
  const Image& icon = icons.back();
  if (!icon.Surface) return;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(Pixels(icon)), icon.Width,
                                         icon.Height, 32, Stride(icon), SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  SDL_SetWindowIcon(w.Sdl, s);
  SDL_FreeSurface(s);
}

void MainLoop(Window& w) {
  if (w.WithRenderer && !MakeRenderer(w)) CannotDraw(w);
  SDL_ShowWindow(w.Sdl);
  w.Entry.ShownAt = base::Clock::now();
  // Wayland has no frames to allow for: the compositor places windows itself.
  w.Entry.FramePlaced = w.WithRenderer;
  for (;;) {
    PlaceInFrame(w);
    KeepOnScreen(w);
    SDL_Event ev;
    // The frame's size arrives as a property of the window, which is no event of SDL's: while it
    // is awaited, and until the placed window is checked, look again every 20 ms. Otherwise wait
    // for an event, or for the next display refresh when a frame is owed.
    int limitMs = w.Entry.FramePlaced && !w.Entry.CheckAt ? -1 : 20;
    if (w.Entry.FramePending && !w.Entry.FrameInFlight && !w.Entry.Closing) {
      const auto due = w.Entry.LastFrameSent + w.Entry.RefreshInterval;
      const auto now = base::Clock::now();
      if (now >= due) {
        SendFrame(w);
        continue;
      }
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
      const int untilDue = static_cast<int>(std::max<long long>(1, ms));
      limitMs = limitMs < 0 ? untilDue : std::min(limitMs, untilDue);
    }
    const bool got =
        limitMs < 0 ? SDL_WaitEvent(&ev) == 1 : SDL_WaitEventTimeout(&ev, limitMs) == 1;
    if (!got) continue;
    Handle(w, ev);
    while (SDL_PollEvent(&ev) == 1) Handle(w, ev);
  }
}

WindowEvent NextEvent(Window& w) {
  std::unique_lock lock(w.HandOver.Mu);
  w.HandOver.Ready.wait(lock, [&] { return !w.HandOver.Events.empty(); });
  WindowEvent e = std::move(w.HandOver.Events.front());
  w.HandOver.Events.pop_front();
  return e;
}

void Invalidate(Window& w) {
  Send(w, w.Shared.RequestEvent);
}

void SetFocusOrder(Window& w, std::vector<ClickState*> order) {
  w.Loop.In.FocusOrder = std::move(order);
}

LayoutContext NewContext(Window& w, Ops& ops, const FrameEvent& e) {
  Reset(ops);
  std::optional<SurfacePixels> surface;
  {
    std::lock_guard lock(w.HandOver.Mu);
    surface = w.HandOver.Surface;
    if (surface) w.HandOver.Front = Image{};  // shown long ago, if a frame was ever drawn apart
  }
  if (surface) {
    w.Loop.Back = Image{};
    w.Loop.OnSurface.Surface.reset(
        cairo_image_surface_create_for_data(surface->Data, CAIRO_FORMAT_ARGB32, surface->Width,
                                            surface->Height, surface->Pitch),
        cairo_surface_destroy);
    w.Loop.OnSurface.Width = surface->Width, w.Loop.OnSurface.Height = surface->Height;
  } else {
    Resize(w.Loop.Back, e.Width, e.Height);
  }
  w.Loop.In.WantFrame = false;
  RouteFrameInput(w.Loop.In, e.Input);
  accessibility::BeginFrame(ops, w.Loop.In, e.Width, e.Height);  // accessibility: describe, act
  return LayoutContext{Exact(e.Width, e.Height), e.M, e.Now, &ops, &w.Loop.In};
}

void Submit(Window& w, const Ops& ops) {
  CollectAreas(w.Loop.In, ops);
  accessibility::EndFrame(ops);  // accessibility: the frame's tree to the module
  if (w.Loop.OnSurface.Surface) {
    Rasterize(ops, w.Loop.OnSurface);
    w.Loop.OnSurface =
        Image{};  // the pixels are the entry thread's again once the frame is handed back
  } else {
    Rasterize(ops, w.Loop.Back);
    std::lock_guard lock(w.HandOver.Mu);
    std::swap(w.HandOver.Front, w.Loop.Back);
  }
  if (w.Loop.In.WantFrame) Invalidate(w);
  Send(w, w.Shared.PresentEvent);
}

}  // namespace toolkit
