/*
 * Works out where a window's client area goes when its frame must fit on the usable part of a
 * display too. PlaceWindow shrinks a wanted size if needed and centres it; KeepInside moves an
 * existing window but leaves its size alone.
 */
#include "toolkit/placement.h"

#include <gtest/gtest.h>

namespace toolkit {
namespace {

TEST(Placement, NoLargerThanTheUsableAreaWithItsFrameAndCentredThere) {
  struct Case {
    const char* Name;
    Rect Want, Usable;
    FrameExtents Frame;
    Rect Client;
  };
  // In the first case the framed window is 1002 × 1031, so x is 918 / 2 + 1 = 460 and y is 49 / 2,
  // cut to 24, plus 30.
  const Case cases[] = {
      {"fits", {0, 0, 1000, 1000}, {0, 0, 1920, 1080}, {30, 1, 1, 1}, {460, 54, 1000, 1000}},
      {"a laptop's screen under a top panel",
       {0, 0, 1000, 1000},
       {0, 27, 1366, 741},
       {37, 2, 2, 2},
       {183, 64, 1000, 702}},
      {"a second display to the right",
       {0, 0, 800, 600},
       {1920, 0, 1280, 1024},
       {},
       {2160, 212, 800, 600}},
      {"room for no height", {0, 0, 1000, 1000}, {0, 0, 40, 30}, {40, 4, 4, 4}, {4, 40, 32, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Rect r = PlaceWindow(c.Want, c.Usable, c.Frame);
    EXPECT_EQ(r.X, c.Client.X);
    EXPECT_EQ(r.Y, c.Client.Y);
    EXPECT_EQ(r.W, c.Client.W);
    EXPECT_EQ(r.H, c.Client.H);
  }
}

TEST(Placement, AWindowOffTheUsableAreaMovesTheLeastBackOntoIt) {
  const Rect usable{0, 27, 1366, 741};
  const FrameExtents frame{37, 2, 2, 2};
  struct Case {
    Rect Client, Want;
  };
  // The right-hand limit is 1366 − 2 − 400 = 964, and the lowest top for 702 px of height is 768 −
  // 2 − 702 = 64.
  const Case cases[] = {
      {{183, 64, 1000, 702}, {183, 64, 1000, 702}},   // inside: stays
      {{183, 300, 1000, 702}, {183, 64, 1000, 702}},  // too low
      {{-50, 10, 400, 300}, {2, 64, 400, 300}},       // off the left, under the panel
      {{1200, 400, 400, 300}, {964, 400, 400, 300}},  // off the right
      {{100, 100, 2000, 1000}, {2, 64, 2000, 1000}},  // larger than the room: top left first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeepInside(c.Client, usable, frame), c.Want)
        << c.Client.X << "," << c.Client.Y << " " << c.Client.W << "x" << c.Client.H;
  }
}

}  // namespace
}  // namespace toolkit
