/*
 * Checks gradients pixel by pixel: operations are recorded, rasterized into an image, and sampled
 * rows are compared with colours computed here by separate formulas. One test goes through the
 * program's own background painter, the other adds a gradient operation directly. Mixed rows may
 * differ by one step per channel, while rows beyond the stops must match exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ravo/main/frame.h"
#include "support/pixels.h"
#include "toolkit/raster.h"

namespace {

using ravo::testing::PixelAt;

using toolkit::Color;

// sRGB <-> linear light, written out here independently of the toolkit's tables.
double ToLinear(int c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
int ToSrgb(double l) {
  // 0.0031308 is where 0.04045 lands after the division by 12.92, so both directions change
  // formula at the same shade.
  const double v = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(v * 255));
}
Color Expected(Color a, Color b, double t) {
  auto mix = [&](int x, int y) { return ToSrgb(ToLinear(x) * (1 - t) + ToLinear(y) * t); };
  return Color{static_cast<uint8_t>(mix(a.R, b.R)), static_cast<uint8_t>(mix(a.G, b.G)),
               static_cast<uint8_t>(mix(a.B, b.B)), 255};
}

void ExpectNear(Color got, Color want, int row) {
  EXPECT_NEAR(got.R, want.R, 1) << "row " << row;
  EXPECT_NEAR(got.G, want.G, 1) << "row " << row;
  EXPECT_NEAR(got.B, want.B, 1) << "row " << row;
  EXPECT_EQ(got.A, 255) << "row " << row;
}

toolkit::Image Background(int width, int height) {
  toolkit::Ops ops;
  toolkit::LayoutContext ctx{toolkit::Exact(width, height), {}, {}, &ops, nullptr};
  ravo::main::PaintBackground(ctx);
  toolkit::Image img;
  toolkit::Resize(img, width, height);
  toolkit::Rasterize(ops, img);
  return img;
}

TEST(Background, MixesInLinearLightDownToHalfHeight) {
  const Color top{100, 100, 0, 255}, bottom{18, 18, 18, 255};
  for (int height : {1000, 333}) {
    const toolkit::Image img = Background(7, height);
    const double stopY = height - 0.5 * height;
    // Row height / 2 is left out: at height 333 the centre of row 166 lies exactly on the stop at
    // 166.5.
    for (int row : {0, 1, height / 8, height / 4, height / 3, height / 2 - 1}) {
      // Colours are taken at pixel centres, hence the half: row 0 of 1000 gives t = 0.5 / 500 =
      // 0.001.
      const double t = std::min(1.0, (row + 0.5) / stopY);
      ExpectNear(PixelAt(img, 3, row), Expected(top, bottom, t), row);
      EXPECT_EQ(PixelAt(img, 0, row), PixelAt(img, 6, row)) << "rows are even";
    }
    for (int row : {height / 2 + 1, height * 3 / 4, height - 1})
      EXPECT_EQ(PixelAt(img, 3, row), bottom) << "below the second stop, row " << row;
  }
  // Mixed in linear light, the middle is much lighter than a plain sRGB average (59,59,9).
  const Color mid = PixelAt(Background(4, 1000), 1, 250);
  // Row 250 has t = 250.5 / 500 = 0.501, which gives a red of about 73, so 70 separates the two
  // ways of mixing.
  EXPECT_GT(mid.R, 70);
}

TEST(Gradient, HoldsTheStopColoursBeyondTheStops) {
  const Color a{200, 10, 40, 255}, b{0, 90, 250, 255};
  toolkit::Ops ops;
  toolkit::Add(ops, toolkit::OpLinearGradient{{0, 40}, a, {0, 80}, b});
  toolkit::Image img;
  toolkit::Resize(img, 5, 120);
  toolkit::Rasterize(ops, img);
  // Centres decide here too: row 39 samples 39.5, before the stop at 40, and row 80 samples 80.5,
  // past the other.
  for (int row : {0, 20, 39}) EXPECT_EQ(PixelAt(img, 2, row), a) << row;
  for (int row : {80, 100, 119}) EXPECT_EQ(PixelAt(img, 2, row), b) << row;
  ExpectNear(PixelAt(img, 2, 60), Expected(a, b, 20.5 / 40), 60);
}

}  // namespace
