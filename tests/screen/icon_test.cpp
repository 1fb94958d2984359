/*
 * Draws the icon at five sizes, rasterizes each and samples three pixels: a corner, the bottom
 * edge and a spot inside the coin.
 */
#include <gtest/gtest.h>

#include "ravo/utilities/icon.h"
#include "support/pixels.h"
#include "toolkit/raster.h"

namespace {

using ravo::testing::PixelAt;

TEST(Icon, IsAYellowCoinOnARoundedDarkTileAtEverySize) {
  for (int size : {256, 64, 48, 32, 16}) {
    toolkit::Ops ops;
    ravo::utilities::DrawIcon(ops, size);
    toolkit::Image img;
    toolkit::Resize(img, size, size);
    toolkit::Rasterize(ops, img);
    EXPECT_LT(PixelAt(img, 0, 0).A, 32) << size << ": the tile's corners are rounded off";
    const toolkit::Color edge = PixelAt(img, size / 2, size - 2);
    EXPECT_EQ(edge.A, 255) << size;
    EXPECT_LT(edge.R, 60) << size << ": dark bottom edge";
    // Three tenths down stays inside the coin; at size 16 that is row 48 / 10 = 4.
    const toolkit::Color coin = PixelAt(img, size / 2, size * 3 / 10);
    EXPECT_GT(coin.R, 240) << size;
    EXPECT_GT(coin.G, 220) << size;
    EXPECT_LT(coin.B, 40) << size;
  }
}

}  // namespace
