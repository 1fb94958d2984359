// Elements that arrange other elements: stack, centring, padding, gap, outline border.
#pragma once

#include <initializer_list>
#include <span>

#include "toolkit/color.h"
#include "toolkit/widget.h"

namespace toolkit {

enum class Axis { Horizontal, Vertical };
// Where the free main-axis space goes: after the last child, half before the first and half
// after the last, or in equal shares between neighbours.
enum class Spacing { End, Sides, Between };
// Cross-axis placement; Baseline lines the children's text baselines up (horizontal stacks).
enum class CrossAlign { Start, Middle, Baseline };

struct StackStyle {
  Axis Direction = Axis::Vertical;
  Spacing Space = Spacing::End;
  CrossAlign Align = CrossAlign::Start;
};

// Children one after another at their natural size: main-axis minimum 0 and maximum the space
// still free, cross constraints as received. The result is clamped to the constraints.
LayoutSize Stack(LayoutContext& ctx, const StackStyle& s, std::span<const Widget> children);
LayoutSize Stack(LayoutContext& ctx, const StackStyle& s, std::initializer_list<Widget> children);

// The child with minimum 0 and the incoming maximum, centred (integer halves) in a box of the
// larger of its size and the incoming minimum.
LayoutSize Centre(LayoutContext& ctx, const Widget& child);

struct Inset {
  float Top = 0, Bottom = 0, Left = 0, Right = 0;  // dp
};
inline Inset UniformInset(float dp) {
  return {dp, dp, dp, dp};
}

// Padding around the child. A pair (left+right or top+bottom) that exceeds the maximum is
// dropped and the child gets a maximum of 0 on that axis.
LayoutSize Pad(LayoutContext& ctx, const Inset& in, const Widget& child);

// A fixed w × h dp, clamped to the constraints; paints nothing.
LayoutSize Gap(LayoutContext& ctx, float widthDp, float heightDp);

struct BorderStyle {
  Color C;
  float CornerRadiusDp = 0;
  float WidthDp = 1;
};

// The child with the same constraints, and a rounded outline stroked over it, inset by
// (stroke px + 1) div 2 so the stroke stays inside. The size is the child's.
LayoutSize Border(LayoutContext& ctx, const BorderStyle& s, const Widget& child);

}  // namespace toolkit
