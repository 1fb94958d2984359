// The icon property's values: sizes first, then pixels without premultiplied alpha.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/raster.h"
#include "toolkit/x_icon.h"

namespace toolkit {
namespace {

TEST(NetWmIcon, EachImageIsItsSizeThenItsPixelsWithStraightAlpha) {
  std::vector<Image> icons(2);
  Resize(icons[0], 2, 1);
  Resize(icons[1], 1, 1);
  Ops ops;
  Add(ops, OpFillRect{0, 0, 1, 1, {255, 0, 0, 255}});
  Add(ops, OpFillRect{1, 0, 2, 1, {0, 255, 0, 128}});  // half covered: cairo keeps 0,128,0,128
  Rasterize(ops, icons[0]);
  Rasterize(Ops{}, icons[1]);  // nothing drawn: fully transparent
  const std::vector<unsigned long> want = {2, 1, 0xffff0000, 0x8000ff00, 1, 1, 0};
  EXPECT_EQ(NetWmIcon(icons), want);
}

}  // namespace
}  // namespace toolkit
