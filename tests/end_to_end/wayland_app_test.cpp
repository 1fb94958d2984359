// The real program on Wayland: weston, GNOME's mutter and KDE's kwin, each nested in a private
// Xvfb, the program started with WAYLAND_DISPLAY alone (and as an X11 client of their XWayland).
// Its window shows the screen that the same layout run headlessly with the same fonts lays out,
// at the output's scale in a buffer of that scale, with an active title bar while it has the
// focus; it takes the first click at once and answers Ctrl+Q; a failure at start is shown in a
// box with or without zenity, and a window that gives nothing to draw on ends the program with a
// fatal line.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ravo/main/frame.h"
#include "ravo/utilities/colors.h"
#include "support/compositor.h"
#include "support/demo_offices.h"
#include "support/dialogs.h"
#include "support/pixels.h"
#include "support/screen.h"
#include "support/wait.h"
#include "support/window_kit.h"
#include "support/window_manager.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;
using ravo::utilities::AppColors;
using toolkit::Color;
using toolkit::OpInputArea;

constexpr CompositorKind kCompositors[] = {CompositorKind::Weston, CompositorKind::Mutter,
                                           CompositorKind::Kwin};

// Where the program's drawing area lies in a capture of the compositor's output: the gradient's
// first row is one long run of Accent4, which nothing else on the desktops paints.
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

// The program's drawing area on the output, once a frame `width` px wide is there (the first
// frames may come before the window has its size and scale).
std::optional<WindowInfo> WaitForDrawingArea(const WaylandSession& s, int width) {
  std::optional<WindowInfo> area;
  CaptureWhen(
      s.X, s.W.Output,
      [&](const Capture& c) {
        area = DrawingArea(c);
        return area && area->Width == width;
      },
      20s);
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

// Luminance of the title bar: the mean of the row 6 px above the drawing area, across it.
int TitleBarLight(const Capture& c, const WindowInfo& area) {
  const int y = area.Y - 6;
  if (y < 0) return -1;
  long sum = 0;
  for (int x = area.X; x < area.X + area.Width; ++x) {
    const Color p = c.At(x, y);
    sum += (p.R * 2126 + p.G * 7152 + p.B * 722) / 10000;
  }
  return static_cast<int>(sum / area.Width);
}

TEST(Wayland, TheWindowShowsTakesTheFirstClickAtOnceAndCtrlQExitsWithZero) {
  DemoOffices demo{DEMO_BINARY};
  ASSERT_FALSE(demo.Env.empty()) << "the demo offices did not start";
  ravo::utilities::AppState state;
  const Frame f = Lay(state, 1, 1000, 1000);
  const OpInputArea eur = Area(f.Ops, state.EurButton).value();
  const OpInputArea kwadrat = Area(f.Ops, state.KwadratButton).value();
  const OpInputArea supersam = Area(f.Ops, state.SupersamButton).value();
  for (const CompositorKind kind : kCompositors) {
    SCOPED_TRACE(devkit::NameOf(kind));
    // Room beside the window: no compositor takes it for one to maximise.
    WaylandSession s(kind, {RAVO_BINARY}, demo.Env, 1400, 1200, 1);
    const std::optional<WindowInfo> area = WaitForDrawingArea(s, 1000);
    ASSERT_TRUE(area) << "no window on the output: " << ReadStderr(s.App);
    Capture c = CaptureWhen(
        s.X, s.W.Output, [&](const Capture& c) { return Pad(c, *area, eur) == AppColors.Accent1; },
        5s);
    EXPECT_EQ(Pad(c, *area, eur), AppColors.Accent1) << "the yellow EUR button where laid out";
    // The window has the keyboard focus, and libdecor's title bar says so (dark; kwin draws its
    // own, light in both states): mutter kept a grey one until the pointer came, and the first
    // click went to the frame's shadow.
    const int light = TitleBarLight(c, *area);
    EXPECT_TRUE(kind == CompositorKind::Kwin || light < 100) << "an active title bar: " << light;
    SaveShot(Crop(c, area->X - 40, std::max(0, area->Y - 60), 1080, 400),
             std::string("wayland-") + devkit::NameOf(kind) + ".png");

    // The first click, as soon as the window shows, on Kwadrat fetches from the loopback office:
    // its buy line, in the success colour, shows in the panel below the office buttons.
    const WindowInfo win = InOutput(s, *area);
    ClickAt(s.X, win, (kwadrat.X0 + kwadrat.X1) / 2, (kwadrat.Y0 + kwadrat.Y1) / 2);
    auto buyLine = [&](const Capture& c) {
      for (int y = area->Y + supersam.Y1 + 10; y < std::min(c.Height, area->Y + 1000); ++y)
        for (int x = area->X; x < area->X + 1000; ++x)
          if (c.At(x, y) == AppColors.Success) return true;
      return false;
    };
    c = CaptureWhen(s.X, s.W.Output, buyLine, 15s);
    EXPECT_TRUE(buyLine(c)) << "no rates after the first click: " << ReadStderr(s.App);

    PressKeys(s.X, {"ctrl+q"});
    EXPECT_EQ(devkit::Wait(s.App.Proc, 10s), 0) << ReadStderr(s.App);
  }
}

TEST(Wayland, AtOutputScaleTwoTheBufferHasScaleTwoAndTheScreenIsLaidOutAtTwoPxPerDp) {
  ravo::utilities::AppState state;
  toolkit::Ops ops;
  toolkit::LayoutContext ctx{toolkit::Exact(2000, 2000), {2, 2}, base::Clock::now(), &ops, nullptr};
  ravo::main::PaintBackground(ctx);
  ravo::utilities::LayoutUI(ctx, AppTheme(), state);
  toolkit::Image want;
  toolkit::Resize(want, 2000, 2000);
  toolkit::Rasterize(ops, want);
  const OpInputArea eur = Area(ops, state.EurButton).value();
  for (const CompositorKind kind : kCompositors) {
    SCOPED_TRACE(devkit::NameOf(kind));
    // The protocol as the program speaks it goes to its standard error.
    WaylandSession s(kind, {RAVO_BINARY}, {"WAYLAND_DEBUG=client"}, 1400, 1200, 2);
    const std::optional<WindowInfo> area = WaitForDrawingArea(s, 2000);
    ASSERT_TRUE(area) << "no window on the output";

    // The currency row as the layout at 2 px per dp rasterises it, pixel for pixel: a buffer of
    // 1000 px enlarged by the compositor would blur every edge and glyph.
    auto differ = [&](const Capture& c) {
      int n = 0;
      for (int y = eur.Y0; y < eur.Y1; ++y)
        for (int x = 0; x < 2000; ++x)
          n += !Near(c.At(area->X + x, area->Y + y), PixelAt(want, x, y), 2);
      return n;
    };
    const Capture c = CaptureWhen(
        s.X, s.W.Output, [&](const Capture& c) { return differ(c) == 0; }, 5s);
    if (kind == CompositorKind::Weston)
      SaveShot(Crop(c, area->X, area->Y, 1400, 900), "wayland-scale2.png");
    EXPECT_EQ(differ(c), 0) << "pixels of the currency row unlike the layout at scale 2";

    PressKeys(s.X, {"ctrl+q"});
    EXPECT_EQ(devkit::Wait(s.App.Proc, 10s), 0);
    // The window's own surface is the one given an xdg_surface role; the title bar's surfaces
    // are libdecor's and may have other scales.
    const std::string protocol = ReadStderr(s.App);
    std::smatch role;
    ASSERT_TRUE(std::regex_search(
        protocol, role,
        std::regex(R"(get_xdg_surface\(new id xdg_surface@\d+, (wl_surface@\d+)\))")))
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
}

TEST(Wayland, UnderXWaylandTheWindowLiesWhollyOnTheOutputWithATitleBarAndIsNeverFullScreen) {
  // Weston places X11 windows itself, below its panel, whatever position they ask for, and
  // tells X11 programs neither the panel nor the frame: the window is made to fit where it
  // lands. mutter's XWayland reports some 220 dpi for the nested output, a scale at which the
  // window wants more than the output: mutter maximises it, and it must stay so, framed.
  for (const CompositorKind kind : kCompositors) {
    SCOPED_TRACE(devkit::NameOf(kind));
    WaylandSession s(kind, {RAVO_BINARY}, {}, 1400, 1000, 1, /*xwayland=*/true);
    ASSERT_FALSE(s.W.XDisplay.empty());
    const Xvfb xwayland{devkit::Process{}, s.W.XDisplay};
    // The program checks where the window landed once the manager has framed and placed it;
    // then it stays there.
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
    const ScreenRect frame = OuterFrame(xwayland, *w);
    EXPECT_GT(frame.H, w->Height) << "a title bar";
    EXPECT_GE(frame.Y, 0) << "the title bar on the output";
    EXPECT_FALSE(FullScreen(xwayland, *w));
  }
}

TEST(Wayland, AFailureAtStartIsShownInABoxThatEndsWithTheProgramWithZenityOrWithout) {
  // KDE ships no zenity, which SDL's Wayland driver runs for its box.
  const FailingSettings settings = MakeFailingSettings("ravo-wayland-box-");
  const Color okButton{63, 81, 181, 255};  // the toolkit theme's contrast background
  auto boxShown = [&](const Capture& c) {
    int n = 0;
    for (int y = 0; y < c.Height; y += 2)
      for (int x = 0; x < c.Width; x += 2) n += c.At(x, y) == okButton;
    return n > 50;
  };
  for (const bool closedByReturn : {true, false}) {
    SCOPED_TRACE(closedByReturn ? "closed with Return" : "the program ended with SIGTERM");
    WaylandSession s(CompositorKind::Kwin, {RAVO_BINARY},
                     {"XDG_CONFIG_HOME=" + settings.Dir, kPathWithoutZenity, settings.Mark}, 1000,
                     800, 1);
    const Capture c = CaptureWhen(s.X, s.W.Output, boxShown, 15s);
    ASSERT_TRUE(boxShown(c)) << ReadStderr(s.App);
    if (closedByReturn) SaveShot(c, "box-without-zenity.png");
    EXPECT_EQ(devkit::Wait(s.App.Proc, 300ms), std::nullopt) << "the box waits for the person";
    EXPECT_GE(BoxProcesses(settings.Mark), 1) << "the box's process";
    if (closedByReturn) {
      PressKeys(s.X, {"Return"});
      EXPECT_EQ(devkit::Wait(s.App.Proc, 10s), 1);
    } else {
      EXPECT_EQ(devkit::Stop(s.App.Proc, SIGTERM), 128 + SIGTERM);
    }
    EXPECT_TRUE(WaitFor([&] { return BoxProcesses(settings.Mark) == 0; }, 5s))
        << "a box left behind";
  }

  // With zenity, SDL's box is zenity's, and it too ends with the program.
  WaylandSession s(CompositorKind::Mutter, {RAVO_BINARY},
                   {"XDG_CONFIG_HOME=" + settings.Dir, settings.Mark}, 1000, 800, 1);
  EXPECT_TRUE(WaitFor([&] { return ProcessesWith(settings.Mark, "zenity") == 1; }, 15s))
      << ReadStderr(s.App);
  EXPECT_EQ(devkit::Wait(s.App.Proc, 300ms), std::nullopt) << "the box waits for the person";
  EXPECT_EQ(devkit::Stop(s.App.Proc, SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(WaitFor([&] { return BoxProcesses(settings.Mark) == 0; }, 5s)) << "a box left behind";
  devkit::RemoveTree(settings.Dir);
}

TEST(Wayland, AWindowWithoutTheMeansToDrawEndsTheProgramWithOneFatalLine) {
  // No EGL for SDL's Wayland driver: neither its window nor a renderer for it can be had, and
  // neither can the box of the program's own; without zenity no box is shown.
  WaylandSession s(CompositorKind::Weston, {RAVO_BINARY},
                   {"SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1", kPathWithoutZenity}, 800, 600,
                   1);
  EXPECT_EQ(devkit::Wait(s.App.Proc, 10s), 1);
  const std::string err = ReadStderr(s.App);
  // Libraries may say more; the program says it once.
  const size_t first = err.find("cannot ");
  EXPECT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("cannot ", first + 1), std::string::npos) << err;
}

}  // namespace
}  // namespace ravo::testing
