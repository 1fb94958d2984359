/*
 * Drives and inspects real windows for tests over X. A test starts a server with StartXvfb, puts
 * properties on its root window if a program should find them at start, launches the program, and
 * gets from FindWindow the WindowInfo that the queries, captures and input helpers take. Functions
 * that talk to the server directly open a connection of their own from the display name, so no
 * connection is carried between calls. Pointer and key input goes through a separate xdotool
 * process instead.
 */
#include "support/window_kit.h"

// gtest first: Xlib's macros (None, Bool) clash with names inside gtest.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/clock.h"
#include "devkit/process.h"
#include "devkit/x_windows.h"

namespace ravo::testing {

namespace {

using namespace std::chrono_literals;

}  // namespace

// A failed start is recorded without ending the test, because gtest's fatal assertions need a
// function returning void; the caller still receives the result's Value.
Xvfb StartXvfb(int w, int h, int depth) {
  base::Result<Xvfb> x = devkit::StartXvfb(w, h, depth);
  if (!x.Ok()) ADD_FAILURE() << x.Error->Text;
  return std::move(x.Value);
}

void SetRootResources(const Xvfb& x, const std::string& text) {
  devkit::XConnection c(x.Display);
  ASSERT_NE(c.D, nullptr);
  // Format 8 makes the count a number of bytes. PropModeReplace drops the whole previous database
  // rather than merging into it.
  XChangeProperty(c.D, DefaultRootWindow(c.D), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  // Waits until the server has handled the change, so that a program started next finds the
  // property.
  XSync(c.D, False);
}

void SetWorkArea(const Xvfb& x, int left, int top, int width, int height) {
  devkit::XConnection c(x.Display);
  ASSERT_NE(c.D, nullptr);
  const long area[] = {left, top, width, height};  // format 32 travels as longs in Xlib
  // The count is in 32-bit items, not bytes: four values describe the work area of one desktop.
  XChangeProperty(c.D, DefaultRootWindow(c.D), XInternAtom(c.D, "_NET_WORKAREA", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(area),
                  4);
  XSync(c.D, False);
}

GuiProcess StartGuiProcess(const std::vector<std::string>& argv, const Xvfb& x,
                           const std::vector<std::string>& env) {
  GuiProcess p;
  char path[] = "/tmp/ravo-gui-stderr-XXXXXX";
  // mkstemp writes the unique name into `path`, so the path is copied after this call. The
  // descriptor is closed at once because the launch takes the file by name.
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  p.StderrPath = path;
  p.OwnStderrFile = fd >= 0;
  devkit::Launch launch;
  launch.Argv = argv;
  launch.Env = {"DISPLAY=" + x.Display};
  launch.Unset = {"GDK_SCALE"};  // the desktop's scale is the server's and the test's to choose
  launch.Out = devkit::Sink::Inherit;
  launch.Err = devkit::Sink::File;
  launch.ErrFile = p.StderrPath;
  launch.Env.insert(launch.Env.end(), env.begin(), env.end());
  p.Proc = devkit::Start(launch);
  return p;
}

std::string ReadStderr(const GuiProcess& p) {
  return devkit::ReadFile(p.StderrPath);
}

// The program is stopped before its file is removed. Clearing the flag keeps a second call from
// removing the path again, and a file that the kit did not make stays.
void EndGuiProcess(GuiProcess& p) {
  devkit::Stop(p.Proc, SIGKILL);
  if (p.OwnStderrFile) std::remove(p.StderrPath.c_str());
  p.OwnStderrFile = false;
}

// Polls every 20 ms. The deadline is checked after the look-up, so even a zero timeout looks once.
std::optional<WindowInfo> FindWindow(const Xvfb& x, const std::string& title,
                                     std::chrono::milliseconds timeout) {
  devkit::XConnection c(x.Display);
  if (!c.D) return std::nullopt;
  const auto end = base::Clock::now() + timeout;
  for (;;) {
    if (const std::optional<devkit::TopLevel> t = devkit::MappedTopLevel(c.D, title)) {
      const XWindowAttributes& a = t->Attributes;
      // The position is the one relative to the root: the x and y in the attributes are relative
      // to the parent, which under a window manager may be the frame.
      return WindowInfo{t->Id, t->RootX, t->RootY, a.width, a.height, t->Frame};
    }
    if (base::Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

std::optional<MinimumSize> MinimumSizeOf(const Xvfb& x, const WindowInfo& w) {
  devkit::XConnection c(x.Display);
  XSizeHints hints{};
  long supplied = 0;
  // Hints can be present without a minimum size, so the flag decides whether min_width and
  // min_height mean anything.
  if (!c.D || !XGetWMNormalHints(c.D, w.Id, &hints, &supplied) || !(hints.flags & PMinSize))
    return std::nullopt;
  return MinimumSize{hints.min_width, hints.min_height};
}

std::vector<std::string> ClassOf(const Xvfb& x, const WindowInfo& w) {
  devkit::XConnection c(x.Display);
  XClassHint hint{};
  if (!c.D || !XGetClassHint(c.D, w.Id, &hint)) return {};
  // A window with a WM_CLASS gives exactly two entries, with "" for a missing name; one without
  // gives an empty list. The names are copied before Xlib's strings are freed.
  std::vector<std::string> names = {hint.res_name ? hint.res_name : "",
                                    hint.res_class ? hint.res_class : ""};
  XFree(hint.res_name);
  XFree(hint.res_class);
  return names;
}

std::vector<std::pair<int, int>> IconSizesOf(const Xvfb& x, const WindowInfo& w) {
  devkit::XConnection c(x.Display);
  std::vector<std::pair<int, int>> sizes;
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  if (!c.D || XGetWindowProperty(c.D, w.Id, XInternAtom(c.D, "_NET_WM_ICON", False), 0, 1 << 20,
                                 False, XA_CARDINAL, &type, &format, &n, &after, &data) != Success)
    return sizes;
  const auto* v = reinterpret_cast<const long*>(data);  // format 32 arrives as longs
  // Each image is its width, its height, then width × height pixels. With 16 × 16 and 32 × 32
  // icons, i goes 0, 258, 1284 and stops at n = 1284. An absent property arrives with format 0, so
  // the loop does not run.
  for (unsigned long i = 0; data && format == 32 && i + 2 <= n;) {
    const long width = v[i], height = v[i + 1];
    // An impossible size or an image cut short ends the walk, keeping the sizes found before it.
    if (width <= 0 || height <= 0 || i + 2 + width * height > n) break;
    sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
    i += 2 + static_cast<unsigned long>(width * height);
  }
  if (data) XFree(data);
  return sizes;
}

// Returns an empty 0 × 0 capture when the connection or a read fails. The size is asked of the
// server again, so a window resized since FindWindow is captured at its present size.
Capture CaptureWindow(const Xvfb& x, const WindowInfo& w) {
  devkit::XConnection c(x.Display);
  Capture cap;
  XWindowAttributes a;
  if (!c.D || !XGetWindowAttributes(c.D, w.Id, &a)) return cap;
  XImage* img = XGetImage(c.D, w.Id, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return cap;
  cap.Width = a.width, cap.Height = a.height;
  cap.Pixels.resize(static_cast<size_t>(a.width) * a.height);
  for (int y = 0; y < a.height; ++y) {
    for (int px = 0; px < a.width; ++px) {
      const unsigned long v = XGetPixel(img, px, y);
      // The shifts fit masks of 0xff0000, 0xff00 and 0xff: 0x336699 becomes 0x33, 0x66, 0x99.
      // Alpha is set to opaque.
      cap.Pixels[static_cast<size_t>(y) * a.width + px] =
          toolkit::Color{static_cast<uint8_t>((v & img->red_mask) >> 16),
                         static_cast<uint8_t>((v & img->green_mask) >> 8),
                         static_cast<uint8_t>(v & img->blue_mask), 255};
    }
  }
  XDestroyImage(img);
  return cap;
}

Capture CaptureScreen(const Xvfb& x) {
  devkit::XConnection c(x.Display);
  if (!c.D) return {};
  // The Id is enough, since CaptureWindow reads the size itself.
  return CaptureWindow(x, WindowInfo{DefaultRootWindow(c.D)});
}

toolkit::Color PixelOf(const Xvfb& x, const WindowInfo& w, int px, int py) {
  devkit::XConnection c(x.Display);
  if (!c.D) return {};
  const devkit::Rgb p = devkit::PixelAt(c.D, w.Id, px, py);
  return {p.R, p.G, p.B, 255};
}

bool SavePng(const Capture& c, const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.Width, c.Height);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < c.Height; ++y) {
    // The stride counts bytes, so the row is found on the byte pointer before the cast to 32-bit
    // pixels.
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < c.Width; ++x) {
      const toolkit::Color p = c.At(x, y);
      row[x] = 0xff000000u | p.R << 16 | p.G << 8 | p.B;
    }
  }
  // Cairo must be told that the pixels were written behind its back before it reads them.
  cairo_surface_mark_dirty(s);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

// Parts beyond the edges are cut off, not shifted inward: on a capture 100 px wide, x = -10 with w
// = 30 gives columns 0 to 19, and x = 90 gives 90 to 99. A rectangle wholly outside comes out
// empty.
Capture Crop(const Capture& c, int x, int y, int w, int h) {
  Capture out;
  const int x0 = std::clamp(x, 0, c.Width), y0 = std::clamp(y, 0, c.Height);
  out.Width = std::clamp(x + w, x0, c.Width) - x0;
  out.Height = std::clamp(y + h, y0, c.Height) - y0;
  out.Pixels.reserve(static_cast<size_t>(out.Width) * out.Height);
  for (int py = y0; py < y0 + out.Height; ++py)
    for (int px = x0; px < x0 + out.Width; ++px) out.Pixels.push_back(c.At(px, py));
  return out;
}

void SaveShot(const Capture& c, const std::string& name) {
  const char* dir = std::getenv("RAVO_SCREENSHOT_DIR");
  if (!dir) return;
  // The folder must exist already; a failed save fails the test but lets it run on.
  EXPECT_TRUE(SavePng(c, std::string(dir) + "/" + name)) << name;
}

namespace {

// Runs xdotool with `args` on the server; its complaints go to the test's standard error.
void Xdotool(const Xvfb& x, std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  std::string line;
  for (const std::string& a : args) line += a + " ";
  devkit::Launch launch;
  launch.Argv = args;
  launch.Env = {"DISPLAY=" + x.Display};
  launch.Err = devkit::Sink::Inherit;
  // A failure prints the whole command line and does not stop the test.
  EXPECT_EQ(devkit::RunToEnd(launch, 20s), 0) << line;
}

}  // namespace

// Adds the window's screen position as FindWindow saw it: (10, 20) in a window at (100, 50) is
// (110, 70). After the window moves, look it up again.
void MovePointer(const Xvfb& x, const WindowInfo& w, int px, int py) {
  Xdotool(x, {"mousemove", std::to_string(w.X + px), std::to_string(w.Y + py)});
}

void ClickAt(const Xvfb& x, const WindowInfo& w, int px, int py) {
  // `--sync` waits for the pointer to move, which never happens when it is already there: step
  // one pixel aside first.
  const std::string aside = std::to_string(w.X + px + 1), sx = std::to_string(w.X + px),
                    sy = std::to_string(w.Y + py);
  // One xdotool run does the steps in order, so the click comes after the pointer has arrived: for
  // a screen x of 110 it goes to 111, then 110.
  Xdotool(x, {"mousemove", "--sync", aside, sy, "mousemove", "--sync", sx, sy, "click", "1"});
}

void PressKeys(const Xvfb& x, const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"key", "--delay", "20"};
  args.insert(args.end(), keys.begin(), keys.end());
  Xdotool(x, args);
}

// The window must be viewable, or the server rejects the request. The sync matters because xdotool
// types over another connection, and its keys could otherwise overtake the focus change.
void FocusWindow(const Xvfb& x, const WindowInfo& w) {
  devkit::XConnection c(x.Display);
  ASSERT_NE(c.D, nullptr);
  XSetInputFocus(c.D, w.Id, RevertToPointerRoot, CurrentTime);
  XSync(c.D, False);
}

void CloseWindow(const Xvfb& x, const WindowInfo& w) {
  devkit::XConnection c(x.Display);
  ASSERT_NE(c.D, nullptr);
  devkit::AskToClose(c.D, w.Id);
}

// The bound is inclusive and applies to each channel alone, alpha too: with tol 2, 10 matches 12
// but not 13.
bool Near(toolkit::Color a, toolkit::Color b, int tol) {
  return std::abs(a.R - b.R) <= tol && std::abs(a.G - b.G) <= tol && std::abs(a.B - b.B) <= tol &&
         std::abs(a.A - b.A) <= tol;
}

}  // namespace ravo::testing
