// What the rasteriser fills of a polygon: the inside, in its colour, and nothing outside.
#include "toolkit/raster.h"

#include <gtest/gtest.h>

#include "support/pixels.h"
#include "toolkit/ops.h"

namespace toolkit {
namespace {

TEST(Raster, AFilledPathCoversItsInsideOnly) {
  const Color red{255, 0, 0, 255}, none{0, 0, 0, 0};
  Ops ops;
  // A triangle over the top left half, and a degenerate path of two points, which fills nothing.
  Add(ops, OpFillPath{{{0, 0}, {20, 0}, {0, 20}}, red});
  Add(ops, OpFillPath{{{0, 19}, {19, 19}}, red});
  Image img;
  Resize(img, 20, 20);
  Rasterize(ops, img);
  EXPECT_EQ(ravo::testing::PixelAt(img, 2, 2), red);
  EXPECT_EQ(ravo::testing::PixelAt(img, 12, 2), red);
  EXPECT_EQ(ravo::testing::PixelAt(img, 15, 15), none);
  EXPECT_EQ(ravo::testing::PixelAt(img, 1, 19), none);
}

}  // namespace
}  // namespace toolkit
