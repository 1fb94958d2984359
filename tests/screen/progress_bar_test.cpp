/*
 * Checks the loading bar by calling DrawProgressBar with a start time set back by a chosen number
 * of seconds. Draw returns the track and the fill from the operation list, together with bounds on
 * the elapsed time the bar can have seen. Geometry is compared exactly, while the fill's width and
 * alpha must lie between the values computed for those bounds. The last test rasterizes the
 * operations and looks at pixels.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "base/clock.h"
#include "ravo/utilities/progress_bar.h"
#include "support/pixels.h"
#include "toolkit/raster.h"

namespace ravo::utilities {
namespace {

using ravo::testing::PixelAt;

using toolkit::OpFillRoundRect;

struct Bar {
  toolkit::LayoutSize Size;
  OpFillRoundRect Track, Fill;
  double MinElapsed, MaxElapsed;  // the clock is read inside the call, between these
};

// Lays the bar out at most `maxW` px wide, as if loading had begun `secondsAgo` seconds earlier.
Bar Draw(int maxW, float scale, double secondsAgo) {
  AppState s;
  toolkit::Ops ops;
  toolkit::LayoutContext ctx{{0, 0, maxW, 500}, {scale, scale}, {}, &ops, nullptr};
  // The clock is read before and after the call, so the bar's own reading lies between the two
  // however slow the machine is.
  const auto before = base::Clock::now();
  s.IsLoadingStart = before - std::chrono::duration_cast<base::Clock::duration>(
                                  std::chrono::duration<double>(secondsAgo));
  Bar b;
  b.Size = DrawProgressBar(ctx, s);
  const auto after = base::Clock::now();
  b.MinElapsed = std::chrono::duration<double>(before - s.IsLoadingStart).count();
  b.MaxElapsed = std::chrono::duration<double>(after - s.IsLoadingStart).count();
  EXPECT_EQ(ops.List.size(), 2u);
  // The order matters: the track comes first and the fill is painted over it. at() throws if an
  // operation is absent.
  b.Track = std::get<OpFillRoundRect>(ops.List.at(0));
  b.Fill = std::get<OpFillRoundRect>(ops.List.at(1));
  return b;
}

TEST(ProgressBar, GeometryFollowsTheScaleAndTheWidth) {
  struct Case {
    int MaxW;
    float Scale;
    int Margin, BarHeight, MaxWidth;
  };
  // At scale 1.5 the margin is 22.5 px, rounded to 23, which leaves 400 - 2 * 23 = 354 px. A scale
  // of 0 counts as 1, and a track that would be 0 or negative in width gets 1 px.
  const Case cases[] = {
      {400, 1, 15, 12, 370}, {400, 1.5f, 23, 18, 354}, {400, 2, 30, 24, 340}, {400, 0, 15, 12, 370},
      {31, 1, 15, 12, 1},    {30, 1, 15, 12, 1},       {10, 1, 15, 12, 1},    {0, 1, 15, 12, 1},
  };
  for (const Case& c : cases) {
    const Bar b = Draw(c.MaxW, c.Scale, 1.0);
    EXPECT_EQ(b.Size, (toolkit::LayoutSize{c.MaxW, c.BarHeight + c.Margin, 0})) << c.MaxW;
    EXPECT_EQ(b.Track.X0, c.Margin);
    EXPECT_EQ(b.Track.X1, c.Margin + c.MaxWidth) << c.MaxW << " at " << c.Scale;
    EXPECT_EQ(b.Track.Y0, 0);
    EXPECT_EQ(b.Track.Y1, c.BarHeight);
    EXPECT_EQ(b.Track.Radius, c.BarHeight / 2);
    EXPECT_EQ(b.Track.C, (toolkit::Color{50, 50, 50, 200}));
    EXPECT_EQ(b.Fill.Radius, c.BarHeight / 2);
  }
}

// The fill's width and alpha as the bar computes them, in 32-bit floats.
int FillWidth(int maxWidth, double elapsed) {
  const float p = std::min(1.0f, static_cast<float>(elapsed) / 0.6f);
  return static_cast<int>(static_cast<float>(maxWidth) * p);
}
// Opacity is reached at 30 % of the progress, after 0.18 s. At 0.09 s the progress is 0.15, which
// gives half of 255, cut to 127.
int Alpha(double elapsed) {
  const float p = std::min(1.0f, static_cast<float>(elapsed) / 0.6f);
  return p < 0.3f ? static_cast<int>(p / 0.3f * 255.0f) : 255;
}

TEST(ProgressBar, FillGrowsOverSixTenthsOfASecondAndFadesInFirst) {
  struct Case {
    double Ago;
    int RoughWidth, RoughAlpha;  // at exactly `ago` seconds
  };
  const Case cases[] = {{0.0, 0, 0},     {0.09, 55, 127}, {0.18, 111, 255},
                        {0.3, 185, 255}, {0.6, 370, 255}, {5.0, 370, 255}};
  for (const Case& c : cases) {
    const Bar b = Draw(400, 1, c.Ago);
    const int width = static_cast<int>(b.Fill.X1 - b.Fill.X0);
    EXPECT_EQ(b.Fill.X0, 15);
    // Width and alpha never fall as time passes, so the values at the two bounds enclose the drawn
    // one.
    EXPECT_GE(width, FillWidth(370, b.MinElapsed)) << c.Ago;
    EXPECT_LE(width, FillWidth(370, b.MaxElapsed)) << c.Ago;
    EXPECT_GE(b.Fill.C.A, Alpha(b.MinElapsed)) << c.Ago;
    EXPECT_LE(b.Fill.C.A, Alpha(b.MaxElapsed)) << c.Ago;
    EXPECT_EQ(b.Fill.C.R, 255);
    EXPECT_EQ(b.Fill.C.G, 255);
    EXPECT_EQ(b.Fill.C.B, 0);
    // The rough figures hold unless the machine stalled for several milliseconds mid-call.
    if (b.MaxElapsed - b.MinElapsed < 0.002) {
      // Within 2 ms the fill grows by about 370 * 0.002 / 0.6 = 1.2 px, hence the tolerance of 2.
      EXPECT_NEAR(width, c.RoughWidth, 2) << c.Ago;
      EXPECT_NEAR(b.Fill.C.A, c.RoughAlpha, 2) << c.Ago;
    }
  }
  EXPECT_EQ(FillWidth(370, 0.3), 185) << "half way: half the track";
  EXPECT_EQ(Alpha(0.18), 255) << "opaque from 30 %";
}

TEST(ProgressBar, PaintsTheTrackAndTheFillOverIt) {
  AppState s;
  // After a whole second the fill is complete and opaque, so the sampled pixel is pure yellow with
  // no track showing through.
  s.IsLoadingStart = base::Clock::now() - std::chrono::seconds(1);
  toolkit::Ops ops;
  // A black ground, added first so that it lies beneath the bar, makes the margins readable; 27 px
  // is the bar's 12 plus the 15 below it.
  toolkit::Add(ops, toolkit::OpFillRect{0, 0, 400, 27, {0, 0, 0, 255}});
  toolkit::LayoutContext ctx{{0, 0, 400, 27}, {1, 1}, {}, &ops, nullptr};
  DrawProgressBar(ctx, s);
  toolkit::Image img;
  toolkit::Resize(img, 400, 27);
  toolkit::Rasterize(ops, img);
  EXPECT_EQ(PixelAt(img, 200, 6), (toolkit::Color{255, 255, 0, 255}));
  EXPECT_EQ(PixelAt(img, 5, 6), (toolkit::Color{0, 0, 0, 255})) << "left margin";
  EXPECT_EQ(PixelAt(img, 395, 6), (toolkit::Color{0, 0, 0, 255})) << "right margin";
  EXPECT_EQ(PixelAt(img, 200, 20), (toolkit::Color{0, 0, 0, 255})) << "margin below";
}

}  // namespace
}  // namespace ravo::utilities
