// The real program under a real window manager: openbox on a private Xvfb, with tint2's panel
// along the bottom. The window, with the frame and title bar that openbox puts around it, opens
// wholly on the work area that the panel leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "ravo/utilities/colors.h"
#include "support/demo_offices.h"
#include "support/screen.h"
#include "support/wait.h"
#include "support/window_kit.h"
#include "support/window_manager.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;

bool Inside(const ScreenRect& in, const ScreenRect& area) {
  return in.X >= area.X && in.Y >= area.Y && in.X + in.W <= area.X + area.W &&
         in.Y + in.H <= area.Y + area.H;
}

std::string Described(const ScreenRect& r) {
  return std::to_string(r.W) + "x" + std::to_string(r.H) + "+" + std::to_string(r.X) + "+" +
         std::to_string(r.Y);
}

// The program's window once openbox has framed it and the program has placed it in the frame:
// the same place and size twice, a quarter of a second apart.
std::optional<WindowInfo> Settled(const DesktopSession& s) {
  std::optional<WindowInfo> last, now;
  WaitFor(
      [&] {
        last = now;
        now = FindWindow(s.X, "Ravo", 1s);
        if (!now || now->Frame == now->Id) return false;
        if (last && last->X == now->X && last->Y == now->Y && last->Width == now->Width &&
            last->Height == now->Height)
          return true;
        std::this_thread::sleep_for(250ms);
        return false;
      },
      10s);
  return now;
}

TEST(WindowManager, TheFramedWindowLiesWhollyOnTheWorkArea) {
  struct Case {
    int W, H;
    const char* Resources;
    bool Panel;
  };
  const Case cases[] = {
      {1920, 1080, "Xft.dpi:\t96\n", true},
      {2560, 1440, "Xft.dpi:\t144\n", false},
      {2560, 1440, "Xft.dpi:\t144\n", true},
      {1366, 768, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " " + c.Resources +
                 (c.Panel ? " with a panel" : ""));
    DesktopSession s({RAVO_BINARY}, c.W, c.H, c.Resources, c.Panel);
    const std::optional<ScreenRect> area = WorkArea(s.X);
    ASSERT_TRUE(area);
    // Found once openbox has framed it.
    std::optional<WindowInfo> w;
    WaitFor([&] { return (w = FindWindow(s.X, "Ravo", 1s)) && w->Frame != w->Id; }, 10s);
    ASSERT_TRUE(w) << ReadStderr(s.App);
    ASSERT_NE(w->Frame, w->Id) << "openbox framed the window";
    // The program may move the window once openbox has told the frame's size.
    ScreenRect frame;
    WaitFor([&] { return Inside(frame = OuterFrame(s.X, *w), *area); }, 5s);
    EXPECT_TRUE(Inside(frame, *area))
        << "frame " << Described(frame) << " on the work area " << Described(*area);
    EXPECT_GT(frame.H, w->Height) << "a title bar";
    if (c.W == 1920) SaveShot(CaptureScreen(s.X), "openbox-1920x1080.png");
  }
}

TEST(WindowManager, OnAWorkAreaTooSmallForTheContentEveryRowShowsWhollyInTheWindow) {
  DemoOffices demo{DEMO_BINARY};
  ASSERT_FALSE(demo.Env.empty()) << "the demo offices did not start";
  struct Case {
    int W, H;
    float Scale;  // the desktop's
  };
  const Case cases[] = {{1920, 1080, 1.5f}, {1366, 768, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " at " +
                 std::to_string(c.Scale));
    const std::string dpi = std::to_string(static_cast<int>(96 * c.Scale));
    DesktopSession s({RAVO_BINARY}, c.W, c.H, "Xft.dpi:\t" + dpi + "\n", true, demo.Env);
    const std::optional<WindowInfo> w = Settled(s);
    ASSERT_TRUE(w) << ReadStderr(s.App);
    const toolkit::LayoutSize need =
        ravo::utilities::MinimumScreenSize(AppTheme(), {c.Scale, c.Scale});
    ASSERT_LT(w->Height, need.Height) << "a work area too small for the content at the scale";

    // Rates in the panel: a click on Kwadrat where the screen is laid out at the scale that fits.
    const float scale =
        ravo::utilities::FittingMetric(AppTheme(), {c.Scale, c.Scale}, w->Width, w->Height).PxPerDp;
    ravo::utilities::AppState state;
    const Frame f = Lay(state, scale, w->Width, w->Height);
    const toolkit::OpInputArea kwadrat = Area(f.Ops, state.KwadratButton).value();
    MovePointer(s.X, *w, 2, 2);  // off the buttons, so that no hover shade shows
    // Clicks go to the buttons of the frame on the screen: wait for the yellow EUR button.
    const toolkit::OpInputArea eur = Area(f.Ops, state.EurButton).value();
    CaptureWhen(
        s.X, *w,
        [&](const Capture& cap) {
          return cap.Width == w->Width &&
                 cap.At(eur.X0 + 4, (eur.Y0 + eur.Y1) / 2) == ravo::utilities::AppColors.Accent1;
        },
        10s);
    ClickAt(s.X, *w, (kwadrat.X0 + kwadrat.X1) / 2, (kwadrat.Y0 + kwadrat.Y1) / 2);
    // The sell line, the last row, in the failure-and-sell colour.
    auto sellPixels = [&](const Capture& cap) {
      int n = 0;
      for (int y = kwadrat.Y1; y < cap.Height; ++y)
        for (int x = 0; x < cap.Width; ++x) n += cap.At(x, y) == ravo::utilities::AppColors.Error;
      return n;
    };
    const Capture cap = CaptureWhen(
        s.X, *w, [&](const Capture& cap) { return sellPixels(cap) > 50; }, 15s);
    ASSERT_GT(sellPixels(cap), 50) << "no sell line after the click";
    if (c.W == 1920) SaveShot(CaptureScreen(s.X), "small-work-area.png");
    // Wholly inside: nothing of it in the window's last rows, which show the background alone.
    int cut = 0;
    for (int y = cap.Height - 3; y < cap.Height; ++y)
      for (int x = 0; x < cap.Width; ++x)
        cut += cap.At(x, y) != ravo::utilities::AppColors.Background;
    EXPECT_EQ(cut, 0) << "pixels of text in the window's last three rows";
  }
}

}  // namespace
}  // namespace ravo::testing
