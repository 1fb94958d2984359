// Stack, centring, padding, gap and border: sizes, child constraints and child positions.
#include <gtest/gtest.h>

#include "boxes.h"
#include "toolkit/containers.h"

namespace {

using namespace toolkit;
using ravo::testing::Box;
using ravo::testing::Pos;
using ravo::testing::Positions;
using ravo::testing::Seen;

// The containers are laid out without input state and with a default time. The list is held by
// address and has to outlive the context.
LayoutContext Ctx(Ops& ops, Constraints c, float scale = 1) {
  return LayoutContext{c, {scale, scale}, {}, &ops, nullptr};
}

struct Child {
  int W, H, Baseline;
};

// Children and Want run in parallel: one expected position for each child, in the order they are
// given.
struct StackCase {
  const char* Name;
  StackStyle Style;
  Constraints C;
  std::vector<Child> Children;
  std::vector<Pos> Want;
  LayoutSize WantSize;
};

TEST(Stack, PlacesChildrenBySpacingAndAlignment) {
  using A = Axis;
  using S = Spacing;
  using X = CrossAlign;
  // Constraints read minimum width, minimum height, maximum width, maximum height. Free space is
  // what the minimum leaves over, not the maximum. With sides, 101 − 40 = 61 puts 30 px in front.
  // With between, 101 − 60 = 41 gives two gaps of 20, so the children start at 0, 30 and 70 and
  // the odd pixel stays at the end. Vertically, 100 − 30 = 70 puts 35 px above the first child.
  const StackCase cases[] = {
      {"end",
       {A::Horizontal, S::End, X::Start},
       {100, 0, 200, 50},
       {{10, 20, 0}, {30, 10, 0}},
       {{0, 0}, {10, 0}},
       {100, 20, 0}},
      {"sides, odd free space",
       {A::Horizontal, S::Sides, X::Start},
       {101, 0, 200, 50},
       {{10, 20, 0}, {30, 10, 0}},
       {{30, 0}, {40, 0}},
       {101, 20, 0}},
      {"between, odd free space",
       {A::Horizontal, S::Between, X::Start},
       {101, 0, 200, 50},
       {{10, 5, 0}, {20, 5, 0}, {30, 5, 0}},
       {{0, 0}, {30, 0}, {70, 0}},
       {101, 5, 0}},
      {"between, one child",
       {A::Horizontal, S::Between, X::Start},
       {100, 0, 200, 50},
       {{10, 5, 0}},
       {{0, 0}},
       {100, 5, 0}},
      {"no free space without a minimum",
       {A::Horizontal, S::Sides, X::Start},
       {0, 0, 200, 50},
       {{10, 5, 0}, {20, 5, 0}},
       {{0, 0}, {10, 0}},
       {30, 5, 0}},
      {"middle, odd cross difference",
       {A::Horizontal, S::End, X::Middle},
       {0, 0, 200, 50},
       {{10, 20, 0}, {10, 9, 0}},
       {{0, 0}, {10, 5}},
       {20, 20, 0}},
      // The cross minimum reaches the children too (cross constraints as received).
      {"cross minimum",
       {A::Horizontal, S::End, X::Middle},
       {0, 40, 200, 50},
       {{10, 20, 0}},
       {{0, 0}},
       {10, 40, 0}},
      // Baselines 25 and 10 px below the tops: the second child moves down 15 px; the cross
      // size holds both the tallest part above the line and the deepest below it.
      {"baseline",
       {A::Horizontal, S::End, X::Baseline},
       {0, 0, 200, 50},
       {{10, 30, 5}, {10, 20, 10}},
       {{0, 0}, {10, 15}},
       {20, 35, 10}},
      {"vertical, middle",
       {A::Vertical, S::Sides, X::Middle},
       {0, 100, 50, 200},
       {{10, 20, 0}, {31, 10, 0}},
       {{10, 35}, {0, 55}},
       {31, 100, 0}},
      // Children past the end get no room; the stack is clamped to its maximum.
      {"overflow",
       {A::Horizontal, S::End, X::Start},
       {0, 0, 50, 50},
       {{40, 5, 0}, {40, 5, 0}, {40, 5, 0}},
       {{0, 0}, {40, 0}, {50, 0}},
       {50, 5, 0}},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh list for each case, because the positions are read back from everything recorded in
    // it.
    Ops ops;
    LayoutContext ctx = Ctx(ops, c.C);
    std::vector<Widget> kids;
    for (const Child& k : c.Children) kids.push_back(Box(k.W, k.H, k.Baseline));
    EXPECT_EQ(Stack(ctx, c.Style, kids), c.WantSize);
    EXPECT_EQ(Positions(ops), c.Want);
  }
}

// The first child takes 100 of the 150 px, the second is offered the remaining 50, and nothing is
// left for the third. The stack's own minimum of 100 is not passed on along the main axis, or each
// child would be stretched to it.
TEST(Stack, ChildrenGetMainMinimumZeroAndTheSpaceStillFree) {
  Ops ops;
  LayoutContext ctx = Ctx(ops, {100, 7, 150, 60});
  Seen seen;
  // Each box notes the constraints it is given in the shared record, in layout order.
  Stack(ctx, {Axis::Horizontal, Spacing::End, CrossAlign::Start},
        {Box(100, 5, 0, &seen), Box(80, 5, 0, &seen), Box(10, 5, 0, &seen)});
  ASSERT_EQ(seen.C.size(), 3u);
  EXPECT_EQ(seen.C[0].MinW, 0);
  EXPECT_EQ(seen.C[0].MaxW, 150);
  EXPECT_EQ(seen.C[1].MaxW, 50);
  EXPECT_EQ(seen.C[2].MaxW, 0);
  for (const Constraints& c : seen.C) {
    EXPECT_EQ(c.MinH, 7);  // cross constraints as received
    EXPECT_EQ(c.MaxH, 60);
  }
}

// (101 − 20) / 2 = 40 and (51 − 10) / 2 = 20, both rounded down. A child larger than the minimum
// sets the size itself, and the maximum caps both, as in the 15 × 15 case.
TEST(Centre, CentresByIntegerHalvesInTheMinimum) {
  const struct {
    Constraints C;
    int W, H;
    Pos Want;
    LayoutSize Size;
  } cases[] = {
      {{101, 51, 200, 200}, 20, 10, {40, 20}, {101, 51, 0}},
      {{10, 10, 200, 200}, 20, 30, {0, 0}, {20, 30, 0}},
      {{0, 0, 15, 15}, 20, 30, {0, 0}, {15, 15, 0}},
  };
  for (const auto& c : cases) {
    Ops ops;
    LayoutContext ctx = Ctx(ops, c.C);
    Seen seen;
    EXPECT_EQ(Centre(ctx, Box(c.W, c.H, 0, &seen)), c.Size);
    EXPECT_EQ(Positions(ops), std::vector<Pos>{c.Want});
    // The minimum applies to the box, not to the child, which could otherwise fill it and leave
    // nothing to centre.
    EXPECT_EQ(seen.C.at(0).MinW, 0);
    EXPECT_EQ(seen.C.at(0).MaxW, c.C.MaxW);
  }
  // A baseline keeps its distance from the text: 4 px above the child's bottom, which sits
  // 21 px above the box's bottom.
  Ops ops;
  LayoutContext ctx = Ctx(ops, {101, 51, 200, 200});
  // 51 − 10 = 41 px are free: 20 go above the child and the odd pixel goes below, hence 21.
  EXPECT_EQ(Centre(ctx, Box(20, 10, 4)).Baseline, 4 + 21);
}

// Insets read top, bottom, left, right. In the first case the width loses 5 + 7 = 12 and the
// height 10 + 20 = 30, the child sits at 5, 10, and the same sums are added to its 20 × 20 size on
// the way out.
TEST(Pad, ShrinksTheMaximumAndOffsetsTheChild) {
  const struct {
    const char* Name;
    Constraints C;
    Inset In;
    float Scale;
    Constraints WantChild;
    Pos WantPos;
    LayoutSize WantSize;
  } cases[] = {
      {"fits", {0, 0, 100, 100}, {10, 20, 5, 7}, 1, {0, 0, 88, 70}, {5, 10}, {32, 50, 0}},
      {"minimum lowered to the maximum",
       {100, 100, 100, 100},
       {10, 10, 10, 10},
       1,
       {80, 80, 80, 80},
       {10, 10},
       {100, 100, 0}},
      // Left + right (12) exceeds the maximum width 8: that pair is dropped, the width is 0.
      {"a pair that does not fit",
       {5, 0, 8, 100},
       {10, 10, 6, 6},
       1,
       {0, 0, 0, 80},
       {0, 10},
       {0, 40, 0}},
      // 1.25 dp at 2 px/dp is 2.5 px, rounded half away from zero to 3.
      {"scaled",
       {0, 0, 100, 100},
       {1.25f, 1.25f, 1.25f, 1.25f},
       2,
       {0, 0, 94, 94},
       {3, 3},
       {26, 26, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Ops ops;
    LayoutContext ctx = Ctx(ops, c.C, c.Scale);
    Seen seen;
    EXPECT_EQ(Pad(ctx, c.In, Box(20, 20, 0, &seen)), c.WantSize);
    const Constraints& got = seen.C.at(0);
    EXPECT_EQ(std::tie(got.MinW, got.MinH, got.MaxW, got.MaxH),
              std::tie(c.WantChild.MinW, c.WantChild.MinH, c.WantChild.MaxW, c.WantChild.MaxH));
    EXPECT_EQ(Positions(ops), std::vector<Pos>{c.WantPos});
  }
  Ops ops;
  LayoutContext ctx = Ctx(ops, {0, 0, 100, 100});
  // Only the bottom inset counts, as baselines are measured from the bottom: 3 + 6 = 9.
  EXPECT_EQ(Pad(ctx, {1, 6, 0, 0}, Box(10, 10, 3)).Baseline, 9);
}

TEST(Gap, IsItsSizeClampedToTheConstraints) {
  Ops ops;
  LayoutContext ctx = Ctx(ops, {0, 0, 12, 100}, 1.5f);
  // 10 dp at 1.5 px/dp is 15 px, cut to the maximum of 12; 20 dp gives 30 px, which fits.
  EXPECT_EQ(Gap(ctx, 10, 20), (LayoutSize{12, 30, 0}));
  ctx.C = {20, 40, 100, 100};
  // Here the minimum wins on both axes: 15 px grows to 20 and 0 to 40.
  EXPECT_EQ(Gap(ctx, 10, 0), (LayoutSize{20, 40, 0}));
  // A gap takes up room but paints nothing.
  EXPECT_TRUE(ops.List.empty());
}

TEST(Border, StrokesInsideTheChildAndKeepsItsSize) {
  // The inset is half the stroke width, rounded to whole pixels with halves going up: 1.5 gives 2,
  // 1 gives 1 and 0.5 gives 1.
  for (const auto& [widthDp, inset] : {std::pair{3.0f, 2.0f}, {2.0f, 1.0f}, {1.0f, 1.0f}}) {
    Ops ops;
    LayoutContext ctx = Ctx(ops, {5, 5, 300, 300});
    Seen seen;
    const LayoutSize s = Border(ctx, {{255, 245, 0, 255}, 4, widthDp}, Box(100, 40, 6, &seen));
    EXPECT_EQ(s, (LayoutSize{100, 40, 6}));
    // The child gets the constraints unchanged, because the stroke is drawn over it and takes no
    // room from it.
    EXPECT_EQ(seen.C.at(0).MinW, 5);
    EXPECT_EQ(seen.C.at(0).MaxW, 300);
    ASSERT_EQ(ops.List.size(), 2u);
    const auto& o = std::get<OpStrokeRoundRect>(ops.List[1]);  // over the child
    EXPECT_EQ(std::make_tuple(o.X0, o.Y0, o.X1, o.Y1),
              std::make_tuple(inset, inset, 100 - inset, 40 - inset));
    EXPECT_EQ(o.Width, widthDp);
    EXPECT_EQ(o.Radius, 4);
  }
}

}  // namespace
