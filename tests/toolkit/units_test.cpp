/*
 * Runs one table of scales and values through both Dp and Sp, which must round to the same whole
 * numbers.
 */
#include <gtest/gtest.h>

#include "toolkit/units.h"

namespace toolkit {
namespace {

TEST(Units, RoundHalfAwayFromZeroAndTreatZeroScaleAsOne) {
  struct Case {
    float Scale, Value;
    int Want;
  };
  const Case cases[] = {
      {1, 15, 15},  {1.5f, 15, 23},  {1.5f, 12, 18}, {2, 12, 24},   {0, 15, 15},
      {0, 0.5f, 1}, {1.25f, 10, 13}, {1, -2.5f, -3}, {1, 0.49f, 0}, {1.5f, 45, 68},
      {1, 0, 0},    {3, 0.5f, 2},    {1.5f, 1, 2},   {0.5f, 3, 2},  {0.5f, 1, 1},
  };
  for (const Case& c : cases) {
    // The other scale stays 1, so reading the wrong one shows: 2 x 12 would give 12, not 24.
    EXPECT_EQ(Dp(Metric{c.Scale, 1}, c.Value), c.Want) << c.Scale << " x " << c.Value;
    EXPECT_EQ(Sp(Metric{1, c.Scale}, c.Value), c.Want) << c.Scale << " x " << c.Value;
  }
}

}  // namespace
}  // namespace toolkit
