// The real program under a private Xvfb on desktops of other scales and sizes: the window
// follows the desktop's scale and opens wholly on the part of the screen that panels leave,
// laid out as the same layout run headlessly with the same fonts lays it out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/office_table.h"
#include "support/button_order.h"
#include "support/screen.h"
#include "support/wait.h"
#include "support/window_kit.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;
using toolkit::Color;
using toolkit::OpInputArea;

const Color kYellow{255, 255, 0, 255};  // the selected currency's button

int MidY(const OpInputArea& a) {
  return (a.Y0 + a.Y1) / 2;
}
// A pixel of the button's background: inside its left padding, away from the rounded corners.
Color Pad(const Capture& c, const OpInputArea& a) {
  return c.At(a.X0 + 4, MidY(a));
}

// With RAVO_SCREENSHOT_DIR set, saves the whole screen as the user sees it.
void SaveShot(const Xvfb& x, const std::string& name) {
  if (const char* dir = std::getenv("RAVO_SCREENSHOT_DIR"))
    SavePng(CaptureScreen(x), std::string(dir) + "/" + name);
}

TEST(Scale, TheWindowFollowsTheDesktopsScale) {
  struct Case {
    const char* Resources;  // the X resource database
    std::vector<std::string> Env;
    float Scale;
  };
  const Case cases[] = {
      {"Xft.dpi:\t144\n", {"GDK_SCALE=2"}, 1.5f},
      {"Xcursor.size:\t24\nXft.dpi:\t10000\n", {"GDK_SCALE=2"}, 2},  // absurd: GDK_SCALE
      {"Xft.dpi:\tlarge\n", {"GDK_SCALE=0"}, 1},                     // neither; Xvfb reports no DPI
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Resources);
    Session s({RAVO_BINARY}, c.Env, 2100, 2100,
              [&](const Xvfb& x) { SetRootResources(x, c.Resources); });
    const auto w = FindWindow(s.X, "Ravo", 10s);
    ASSERT_TRUE(w) << ReadStderr(s.App);
    const int side = static_cast<int>(1000 * c.Scale);
    EXPECT_EQ(w->Width, side);
    EXPECT_EQ(w->Height, side);
    // The screen is laid out at that scale too: the yellow EUR button where the layout puts it.
    ravo::utilities::AppState state;
    const Frame f = Lay(state, c.Scale, side, side);
    const OpInputArea eur = Area(f.Ops, state.EurButton).value();
    const Capture cap = CaptureWhen(
        s.X, *w, [&](const Capture& c) { return c.Width == side && Pad(c, eur) == kYellow; }, 10s);
    ASSERT_EQ(cap.Width, side);
    EXPECT_EQ(Pad(cap, eur), kYellow);
    SaveShot(s.X, "scale-" + std::to_string(side) + ".png");
    EXPECT_EQ(cap.At(eur.X1 - 3, MidY(eur)), kYellow) << "as wide as laid out";
    EXPECT_NE(cap.At(eur.X1 + 2, MidY(eur)), kYellow) << "and no wider";
    // The smallest window the user may shrink it to, measured from the screen at that scale.
    std::optional<MinimumSize> min;
    WaitFor([&] { return (min = MinimumSizeOf(s.X, *w)).has_value(); }, 10s);
    ASSERT_TRUE(min);
    const toolkit::LayoutSize want =
        ravo::utilities::MinimumScreenSize(AppTheme(), {c.Scale, c.Scale});
    EXPECT_EQ(min->Width, want.Width);
    EXPECT_EQ(min->Height, want.Height);
  }
}

TEST(Desktop, TheWindowIsNamedAsTheDesktopFileSaysAndCarriesItsIconInFiveSizes) {
  Session s({RAVO_BINARY});
  const auto w = FindWindow(s.X, "Ravo", 10s);
  ASSERT_TRUE(w) << ReadStderr(s.App);
  EXPECT_EQ(ClassOf(s.X, *w), (std::vector<std::string>{"ravo", "ravo"}))
      << "StartupWMClass=ravo in the desktop file";
  const std::vector<std::pair<int, int>> want = {
      {16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
  EXPECT_EQ(IconSizesOf(s.X, *w), want);
}

TEST(SmallScreen, TheWindowOpensWhollyOnTheUsableAreaWithItsNineRows) {
  // A 1366 × 768 screen whose top 27 px a panel keeps.
  Session s({RAVO_BINARY}, {}, 1366, 768, [](const Xvfb& x) { SetWorkArea(x, 0, 27, 1366, 741); });
  const auto w = FindWindow(s.X, "Ravo", 10s);
  ASSERT_TRUE(w) << ReadStderr(s.App);
  EXPECT_GE(w->X, 0);
  EXPECT_GE(w->Y, 27) << "below the panel";
  EXPECT_LE(w->X + w->Width, 1366);
  EXPECT_LE(w->Y + w->Height, 768);
  EXPECT_EQ(w->Width, 1000) << "1000 dp at one px per dp: the width fits";
  ASSERT_LT(w->Height, 741);

  // Every button as laid out in that window, the last office button on the screen: at one px
  // per dp, or smaller where the content needs more room than the screen has.
  const float scale =
      ravo::utilities::FittingMetric(AppTheme(), {1, 1}, w->Width, w->Height).PxPerDp;
  ravo::utilities::AppState state;
  const Frame f = Lay(state, scale, w->Width, w->Height);
  for (const toolkit::ClickState* b : ButtonOrder(state)) {
    const auto a = Area(f.Ops, *b);
    ASSERT_TRUE(a);
    EXPECT_GT(a->Y1, a->Y0);
    EXPECT_LE(a->Y1, w->Height);
  }
  const OpInputArea last = Area(f.Ops, *ButtonOrder(state).back()).value();
  const Color lastColour = ravo::utilities::LookOf(*ravo::utilities::OfficeButtonOf(
                                                       ravo::utilities::kOffices.back().Key))
                               .Background;
  const Capture c = CaptureWhen(
      s.X, *w, [&](const Capture& c) { return c.Width == w->Width && Pad(c, last) == lastColour; },
      10s);
  ASSERT_EQ(c.Width, w->Width);
  EXPECT_EQ(Pad(c, last), lastColour);
  SaveShot(s.X, "small-screen.png");

  std::optional<MinimumSize> min;
  WaitFor([&] { return (min = MinimumSizeOf(s.X, *w)).has_value(); }, 10s);
  ASSERT_TRUE(min);
  EXPECT_EQ(min->Width, ravo::utilities::MinimumScreenSize(AppTheme(), {1, 1}).Width);
  EXPECT_LE(min->Height, w->Height) << "no larger than the screen has room for";
}

}  // namespace
}  // namespace ravo::testing
