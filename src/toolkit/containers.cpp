/*
 * Arranges child elements in two steps: a child first lays itself out at the current origin,
 * appending its paint operations, and once its size is known the operations from its mark on are
 * translated into place. The mark therefore has to be taken before the child is laid out. Sizes
 * are whole pixels, and a baseline is a distance from the bottom edge, with 0 standing for none,
 * so containers that add space below a child add it to the baseline too.
 */
#include "toolkit/containers.h"

#include <algorithm>
#include <vector>

namespace toolkit {

namespace {

struct Placed {
  LayoutSize Size;
  size_t Mark;  // first operation the child added
};

int Main(const LayoutSize& s, Axis a) {
  return a == Axis::Horizontal ? s.Width : s.Height;
}
int Cross(const LayoutSize& s, Axis a) {
  return a == Axis::Horizontal ? s.Height : s.Width;
}

}  // namespace

// Lays out all the children before placing any, since the offsets depend on the total length and
// the largest cross size. Without children the result is the incoming minimum.
LayoutSize Stack(LayoutContext& ctx, const StackStyle& s, std::span<const Widget> children) {
  const bool horiz = s.Direction == Axis::Horizontal;
  const int mainMin = horiz ? ctx.C.MinW : ctx.C.MinH;
  const int mainMax = horiz ? ctx.C.MaxW : ctx.C.MaxH;
  const int crossMin = horiz ? ctx.C.MinH : ctx.C.MinW;
  const int crossMax = horiz ? ctx.C.MaxH : ctx.C.MaxW;

  std::vector<Placed> placed;
  placed.reserve(children.size());
  int used = 0;
  for (const Widget& w : children) {
    // Children that have used up the maximum leave 0 for the rest, not a negative maximum.
    const int room = std::max(0, mainMax - used);
    const Constraints c =
        horiz ? Constraints{0, crossMin, room, crossMax} : Constraints{crossMin, 0, crossMax, room};
    const size_t mark = Mark(*ctx.O);
    const LayoutSize sz = LayoutChild(ctx, w, c);
    placed.push_back({sz, mark});
    used += Main(sz, s.Direction);
  }

  // Cross size; with baseline alignment, room for the tallest part above and below the line.
  int cross = crossMin, above = 0, below = 0;
  // A child of height 20 with baseline 5 needs 15 above the line and 5 below; beside one of height
  // 30 with baseline 4 the row needs 26 + 5 = 31, and the first child moves down by 11. A child
  // without a baseline stands on the line with its bottom edge.
  for (const Placed& p : placed) {
    cross = std::max(cross, Cross(p.Size, s.Direction));
    above = std::max(above, p.Size.Height - p.Size.Baseline);
    below = std::max(below, p.Size.Baseline);
  }
  const bool baseline = s.Align == CrossAlign::Baseline && horiz;
  if (baseline) cross = std::max(cross, above + below);

  // Measured against the minimum, not the maximum: a stack does not stretch to fill the room it is
  // merely allowed.
  const int free = std::max(0, mainMin - used);
  const int n = static_cast<int>(placed.size());
  int pos = 0, between = 0;
  switch (s.Space) {
    case Spacing::End:
      break;
    case Spacing::Sides:
      pos = free / 2;
      break;
    case Spacing::Between:
      // A lone child has no neighbour, and the test also avoids dividing by zero. The remainder
      // stays at the end: 10 px among four children gives gaps of 3 and 1 px after the last.
      between = n > 1 ? free / (n - 1) : 0;
      break;
  }

  int resultBaseline = 0, prevDx = 0, prevDy = 0;
  for (int i = 0; i < n; ++i) {
    const LayoutSize& sz = placed[i].Size;
    int off = 0;
    switch (s.Align) {
      case CrossAlign::Start:
        break;
      case CrossAlign::Middle:
        off = (cross - Cross(sz, s.Direction)) / 2;
        break;
      case CrossAlign::Baseline:
        // A vertical stack has no common text line, so Baseline acts like Start there.
        if (horiz) off = above - (sz.Height - sz.Baseline);
        break;
    }
    const int dx = horiz ? pos : off, dy = horiz ? off : pos;
    // Translate moves everything from the mark on, later children too: move by the difference
    // from the previous child's offset so that each ends up at its own.
    Translate(*ctx.O, placed[i].Mark, dx - prevDx, dy - prevDy);
    prevDx = dx, prevDy = dy;
    // The first child in order that has a baseline sets the stack's; 0 means none has been found
    // yet.
    if (resultBaseline == 0 && sz.Baseline > 0) resultBaseline = dy + sz.Height - sz.Baseline;
    pos += Main(sz, s.Direction) + (i + 1 < n ? between : 0);
  }

  const int mainSize = used + free;
  LayoutSize out = horiz ? LayoutSize{mainSize, cross, 0} : LayoutSize{cross, mainSize, 0};
  out = Constrain(ctx.C, out);
  // resultBaseline holds the first text baseline from the top; turn it into one from the bottom.
  if (resultBaseline > 0) out.Baseline = std::max(0, out.Height - resultBaseline);
  return out;
}

LayoutSize Stack(LayoutContext& ctx, const StackStyle& s, std::initializer_list<Widget> children) {
  return Stack(ctx, s, std::span<const Widget>(children.begin(), children.size()));
}

LayoutSize Centre(LayoutContext& ctx, const Widget& child) {
  const size_t mark = Mark(*ctx.O);
  const LayoutSize sz = LayoutChild(ctx, child, {0, 0, ctx.C.MaxW, ctx.C.MaxH});
  const int w = std::max(sz.Width, ctx.C.MinW), h = std::max(sz.Height, ctx.C.MinH);
  const int dx = (w - sz.Width) / 2, dy = (h - sz.Height) / 2;
  Translate(*ctx.O, mark, dx, dy);
  // The baseline grows by the space below the child, which gets the odd pixel when the spare
  // height does not halve evenly.
  return {w, h, sz.Baseline > 0 ? sz.Baseline + (h - sz.Height - dy) : 0};
}

LayoutSize Pad(LayoutContext& ctx, const Inset& in, const Widget& child) {
  int top = Dp(ctx.M, in.Top), bottom = Dp(ctx.M, in.Bottom);
  int left = Dp(ctx.M, in.Left), right = Dp(ctx.M, in.Right);
  Constraints c = ctx.C;
  c.MaxW -= left + right;
  if (c.MaxW < 0) left = right = 0, c.MaxW = 0;
  c.MaxH -= top + bottom;
  if (c.MaxH < 0) top = bottom = 0, c.MaxH = 0;
  // Keeps the minimum from exceeding the reduced maximum: with both at 100 and 24 px of side
  // padding, the child gets exactly 76.
  c.MinW = std::min(c.MinW, c.MaxW);
  c.MinH = std::min(c.MinH, c.MaxH);
  const size_t mark = Mark(*ctx.O);
  const LayoutSize sz = LayoutChild(ctx, child, c);
  Translate(*ctx.O, mark, left, top);
  return {sz.Width + left + right, sz.Height + top + bottom,
          sz.Baseline > 0 ? sz.Baseline + bottom : 0};
}

LayoutSize Gap(LayoutContext& ctx, float widthDp, float heightDp) {
  return Constrain(ctx.C, {Dp(ctx.M, widthDp), Dp(ctx.M, heightDp), 0});
}

LayoutSize Border(LayoutContext& ctx, const BorderStyle& s, const Widget& child) {
  const LayoutSize sz = LayoutChild(ctx, child, ctx.C);
  const int width = Dp(ctx.M, s.WidthDp);
  // The stroke is centred on its outline, so half its width lies outside that: 2 px at inset 1
  // covers 0 to 2, and 3 px at inset 2 covers 0.5 to 3.5.
  const int insetPx = (width + 1) / 2;  // whole pixels, so the stroke stays inside
  const float inset = static_cast<float>(insetPx);
  Add(*ctx.O, OpStrokeRoundRect{inset, inset, static_cast<float>(sz.Width) - inset,
                                static_cast<float>(sz.Height) - inset,
                                static_cast<float>(Dp(ctx.M, s.CornerRadiusDp)),
                                static_cast<float>(width), s.C});
  return sz;
}

}  // namespace toolkit
