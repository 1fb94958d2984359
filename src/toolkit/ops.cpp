#include "toolkit/ops.h"

namespace toolkit {

namespace {

struct Mover {
  int dx, dy;
  float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
  void operator()(OpLinearGradient& o) const {
    o.Stop1.X += fx, o.Stop1.Y += fy, o.Stop2.X += fx, o.Stop2.Y += fy;
  }
  void operator()(OpFillRect& o) const { o.X0 += dx, o.X1 += dx, o.Y0 += dy, o.Y1 += dy; }
  void operator()(OpFillRoundRect& o) const { o.X0 += fx, o.X1 += fx, o.Y0 += fy, o.Y1 += fy; }
  void operator()(OpStrokeRoundRect& o) const { o.X0 += fx, o.X1 += fx, o.Y0 += fy, o.Y1 += fy; }
  void operator()(OpStrokePath& o) const {
    for (PointF& p : o.Points) p.X += fx, p.Y += fy;
  }
  void operator()(OpFillCircle& o) const { o.Centre.X += fx, o.Centre.Y += fy; }
  void operator()(OpPushClip& o) const { o.X0 += fx, o.X1 += fx, o.Y0 += fy, o.Y1 += fy; }
  void operator()(OpPopClip&) const {}
  void operator()(OpGlyphs& o) const { o.Origin.X += fx, o.Origin.Y += fy; }
  void operator()(OpInputArea& o) const { o.X0 += dx, o.X1 += dx, o.Y0 += dy, o.Y1 += dy; }
};

}  // namespace

void Translate(Ops& ops, size_t from, int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  const Mover m{dx, dy};
  for (size_t i = from; i < ops.List.size(); ++i) std::visit(m, ops.List[i]);
}

}  // namespace toolkit
