// Test children of a known size that record the constraints they were given and paint their
// rectangle, so a test can see where the container put them.
#pragma once

#include <vector>

#include "toolkit/widget.h"

namespace ravo::testing {

struct Seen {
  std::vector<toolkit::Constraints> C;
};

inline toolkit::Widget Box(int w, int h, int baseline = 0, Seen* seen = nullptr) {
  return [=](toolkit::LayoutContext& ctx) {
    if (seen) seen->C.push_back(ctx.C);
    const toolkit::LayoutSize s = toolkit::Constrain(ctx.C, {w, h, baseline});
    toolkit::Add(*ctx.O, toolkit::OpFillRect{0, 0, s.Width, s.Height, {}});
    return s;
  };
}

// Where each box ended up: the top-left corners of the rectangles, in paint order.
struct Pos {
  int X, Y;
  friend bool operator==(const Pos&, const Pos&) = default;
};
inline std::vector<Pos> Positions(const toolkit::Ops& ops) {
  std::vector<Pos> out;
  for (const toolkit::Op& op : ops.List)
    if (const auto* r = std::get_if<toolkit::OpFillRect>(&op)) out.push_back({r->X0, r->Y0});
  return out;
}

}  // namespace ravo::testing
