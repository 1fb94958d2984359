// The real program under a private Xvfb.
#include <gtest/gtest.h>

#include "base/clock.h"
#include "support/window_kit.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;

TEST(App, OpensRavoAtTheRightSizePaintsTheGradientAndClosesWithStatusZero) {
  Session s({RAVO_BINARY});
  const Xvfb& x = s.X;
  GuiProcess& app = s.App;
  const auto w = FindWindow(x, "Ravo", 10s);
  ASSERT_TRUE(w) << ReadStderr(app);
  EXPECT_EQ(w->Width, 1000);
  EXPECT_EQ(w->Height, 1000);

  const toolkit::Color bottom{18, 18, 18, 255};
  const Capture c = CaptureWhen(
      x, *w, [&](const Capture& c) { return c.Width && c.At(500, 999) == bottom; }, 10s);
  ASSERT_EQ(c.Width, 1000);
  EXPECT_TRUE(Near(c.At(3, 0), {100, 100, 0, 255})) << "top row: Accent4";
  EXPECT_EQ(c.At(3, 600), bottom) << "below the second stop, at half height";
  EXPECT_EQ(c.At(999, 750), bottom);
  const toolkit::Color quarter = c.At(3, 250);
  EXPECT_GT(quarter.R, 50);
  EXPECT_LT(quarter.R, 100);
  EXPECT_EQ(quarter.R, quarter.G);
  EXPECT_LT(quarter.B, quarter.R);

  const auto start = base::Clock::now();
  CloseWindow(x, *w);
  const std::optional<int> status = WaitExit(app, 5s);
  EXPECT_EQ(status, 0) << ReadStderr(app);
  EXPECT_LT(base::Clock::now() - start, 2s);
  EXPECT_EQ(ReadStderr(app), "");
}

}  // namespace
}  // namespace ravo::testing
