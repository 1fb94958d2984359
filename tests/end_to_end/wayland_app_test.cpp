// The real program on Wayland: weston nested in a private Xvfb, the program started with
// WAYLAND_DISPLAY alone. Its window shows the screen that the same layout run headlessly with the
// same fonts lays out, at the output's scale in a buffer of that scale, answers clicks and
// Ctrl+Q, and a window that gives nothing to draw on ends the program with a fatal line.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ravo/main/frame.h"
#include "ravo/utilities/colors.h"
#include "support/demo_offices.h"
#include "support/pixels.h"
#include "support/screen.h"
#include "support/wait.h"
#include "support/weston.h"
#include "support/window_kit.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;
using ravo::utilities::AppColors;
using toolkit::Color;
using toolkit::OpInputArea;

// Where the program's drawing area lies in a capture of weston's output: the gradient's first
// row is one long run of Accent4, which nothing else on weston's desktop paints.
std::optional<WindowInfo> DrawingArea(const Capture& c) {
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width;) {
      int run = 0;
      while (x + run < c.Width && c.At(x + run, y) == AppColors.Accent4) ++run;
      if (run >= 300) return WindowInfo{0, x, y, run, c.Height - y};
      x += run + 1;
    }
  }
  return std::nullopt;
}

// The program's drawing area on weston's output, once a frame `width` px wide is there (the
// first frames may come before the window has its size and scale).
std::optional<WindowInfo> WaitForDrawingArea(const WaylandSession& s, int width) {
  std::optional<WindowInfo> area;
  CaptureWhen(
      s.X, s.W.Output,
      [&](const Capture& c) {
        area = DrawingArea(c);
        return area && area->Width == width;
      },
      15s);
  return area;
}

// A window-kit window for clicks and pixels inside the drawing area, in the Xvfb's px.
WindowInfo InOutput(const WaylandSession& s, const WindowInfo& area) {
  return WindowInfo{s.W.Output.Id, s.W.Output.X + area.X, s.W.Output.Y + area.Y, area.Width,
                    area.Height};
}

Color Pad(const Capture& c, const WindowInfo& area, const OpInputArea& a) {
  return c.At(area.X + a.X0 + 4, area.Y + (a.Y0 + a.Y1) / 2);
}

TEST(Wayland, TheWindowShowsAClickFetchesFromAnOfficeAndCtrlQExitsWithZero) {
  DemoOffices demo{DEMO_BINARY};
  ASSERT_FALSE(demo.Env.empty()) << "the demo offices did not start";
  WaylandSession s({RAVO_BINARY}, demo.Env, 1100, 1100, 1);
  const std::optional<WindowInfo> area = WaitForDrawingArea(s, 1000);
  ASSERT_TRUE(area) << "no window on weston's output: " << ReadStderr(s.App);
  EXPECT_EQ(area->Width, 1000) << "1000 dp at the output's scale of 1";

  ravo::utilities::AppState state;
  const Frame f = Lay(state, 1, 1000, 1000);
  const OpInputArea eur = Area(f.Ops, state.EurButton).value();
  const OpInputArea kwadrat = Area(f.Ops, state.KwadratButton).value();
  const OpInputArea supersam = Area(f.Ops, state.SupersamButton).value();
  Capture c = CaptureWhen(
      s.X, s.W.Output, [&](const Capture& c) { return Pad(c, *area, eur) == AppColors.Accent1; },
      5s);
  EXPECT_EQ(Pad(c, *area, eur), AppColors.Accent1) << "the yellow EUR button where laid out";

  // A click on Kwadrat fetches from the loopback office: its buy line, in the success colour,
  // shows in the panel below the office buttons.
  const WindowInfo win = InOutput(s, *area);
  ClickAt(s.X, win, (kwadrat.X0 + kwadrat.X1) / 2, (kwadrat.Y0 + kwadrat.Y1) / 2);
  auto buyLine = [&](const Capture& c) {
    for (int y = area->Y + supersam.Y1 + 10; y < std::min(c.Height, area->Y + 1000); ++y)
      for (int x = area->X; x < area->X + 1000; ++x)
        if (c.At(x, y) == AppColors.Success) return true;
    return false;
  };
  c = CaptureWhen(s.X, s.W.Output, buyLine, 15s);
  EXPECT_TRUE(buyLine(c)) << "no rates after the click: " << ReadStderr(s.App);

  PressKeys(s.X, {"ctrl+q"});
  EXPECT_EQ(devkit::Wait(s.App.Proc, 10s), 0) << ReadStderr(s.App);
}

TEST(Wayland, AtOutputScaleTwoTheBufferHasScaleTwoAndTheScreenIsLaidOutAtTwoPxPerDp) {
  // The protocol as the program speaks it goes to its standard error.
  WaylandSession s({RAVO_BINARY}, {"WAYLAND_DEBUG=client"}, 1100, 1100, 2);
  const std::optional<WindowInfo> area = WaitForDrawingArea(s, 2000);
  ASSERT_TRUE(area) << "no window on weston's output";
  EXPECT_EQ(area->Width, 2000);

  // The currency row as the layout at 2 px per dp rasterises it, pixel for pixel: a buffer of
  // 1000 px enlarged by the compositor would blur every edge and glyph.
  ravo::utilities::AppState state;
  toolkit::Ops ops;
  toolkit::LayoutContext ctx{toolkit::Exact(2000, 2000), {2, 2}, base::Clock::now(), &ops, nullptr};
  ravo::main::PaintBackground(ctx);
  ravo::utilities::LayoutUI(ctx, AppTheme(), state);
  toolkit::Image want;
  toolkit::Resize(want, 2000, 2000);
  toolkit::Rasterize(ops, want);
  const OpInputArea eur = Area(ops, state.EurButton).value();
  auto differ = [&](const Capture& c) {
    int n = 0;
    for (int y = eur.Y0; y < eur.Y1; ++y)
      for (int x = 0; x < 2000; ++x)
        n += !Near(c.At(area->X + x, area->Y + y), PixelAt(want, x, y), 2);
    return n;
  };
  const Capture c = CaptureWhen(
      s.X, s.W.Output, [&](const Capture& c) { return differ(c) == 0; }, 5s);
  SaveShot(Crop(c, area->X, area->Y, 1400, 900), "wayland-scale2.png");
  EXPECT_EQ(differ(c), 0) << "pixels of the currency row unlike the layout at scale 2";

  PressKeys(s.X, {"ctrl+q"});
  EXPECT_EQ(devkit::Wait(s.App.Proc, 10s), 0);
  // The window's own surface is the one given an xdg_surface role; the title bar's surfaces
  // are libdecor's and may have other scales.
  const std::string protocol = ReadStderr(s.App);
  std::smatch role;
  ASSERT_TRUE(std::regex_search(
      protocol, role, std::regex(R"(get_xdg_surface\(new id xdg_surface@\d+, (wl_surface@\d+)\))")))
      << "no window surface in the protocol";
  const std::regex scales(role[1].str() + R"(\.set_buffer_scale\((\d+)\))");
  int told = 0;
  for (auto it = std::sregex_iterator(protocol.begin(), protocol.end(), scales);
       it != std::sregex_iterator(); ++it, ++told)
    EXPECT_EQ((*it)[1].str(), "2");
  EXPECT_GT(told, 0) << "the window's surface never had its buffer scale set";
  EXPECT_NE(protocol.find(".set_app_id(\"ravo\")"), std::string::npos)
      << "the desktop file's StartupWMClass";
}

TEST(Wayland, UnderXWaylandTheWindowManagersOwnPlaceStillLeavesTheWindowWhollyOnTheOutput) {
  // Weston places X11 windows itself, below its panel, whatever position they ask for, and
  // tells X11 programs neither the panel nor the frame: the window is made to fit where it lands.
  WaylandSession s({RAVO_BINARY}, {}, 1400, 1000, 1, /*xwayland=*/true);
  ASSERT_FALSE(s.W.XDisplay.empty());
  const Xvfb xwayland{devkit::Process{}, s.W.XDisplay};
  // The program checks where the window landed once weston has framed and placed it; then it
  // stays there.
  auto placed = [&](const std::optional<WindowInfo>& w) {
    return w && w->Frame != w->Id && w->Y + w->Height <= 1000;
  };
  std::optional<WindowInfo> w;
  WaitFor([&] { return placed(w = FindWindow(xwayland, "Ravo", 1s)); }, 10s);
  std::this_thread::sleep_for(1500ms);
  w = FindWindow(xwayland, "Ravo", 1s);
  ASSERT_TRUE(w) << ReadStderr(s.App);
  EXPECT_GE(w->Y, 0);
  EXPECT_LE(w->Y + w->Height, 1000) << "the window's bottom on the 1000-line output";
  EXPECT_LE(w->X + w->Width, 1400);
}

TEST(Wayland, AWindowWithoutTheMeansToDrawEndsTheProgramWithOneFatalLine) {
  // No EGL for SDL's Wayland driver: neither its window nor a renderer for it can be had.
  WaylandSession s({RAVO_BINARY}, {"SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1"}, 800, 600, 1);
  EXPECT_EQ(devkit::Wait(s.App.Proc, 10s), 1);
  const std::string err = ReadStderr(s.App);
  // Libraries may say more; the program says it once.
  const size_t first = err.find("cannot ");
  EXPECT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("cannot ", first + 1), std::string::npos) << err;
}

}  // namespace
}  // namespace ravo::testing
