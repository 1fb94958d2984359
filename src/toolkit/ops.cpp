/*
 * Moves the tail of an operation list by visiting its entries with one functor that has an
 * overload for each operation type. A type added to `Op` does not compile here until it has an
 * overload too.
 */
#include "toolkit/ops.h"

namespace toolkit {

namespace {

struct Mover {
  int Dx, Dy;
  // Computed from Dx and Dy, which must therefore stay declared first.
  float Fx = static_cast<float>(Dx), Fy = static_cast<float>(Dy);
  void operator()(OpLinearGradient& o) const {
    o.Stop1.X += Fx, o.Stop1.Y += Fy, o.Stop2.X += Fx, o.Stop2.Y += Fy;
  }
  void operator()(OpFillRect& o) const { o.X0 += Dx, o.X1 += Dx, o.Y0 += Dy, o.Y1 += Dy; }
  void operator()(OpFillRoundRect& o) const { o.X0 += Fx, o.X1 += Fx, o.Y0 += Fy, o.Y1 += Fy; }
  void operator()(OpStrokeRoundRect& o) const { o.X0 += Fx, o.X1 += Fx, o.Y0 += Fy, o.Y1 += Fy; }
  void operator()(OpStrokePath& o) const {
    for (PointF& p : o.Points) p.X += Fx, p.Y += Fy;
  }
  void operator()(OpFillPath& o) const {
    for (PointF& p : o.Points) p.X += Fx, p.Y += Fy;
  }
  void operator()(OpFillCircle& o) const { o.Centre.X += Fx, o.Centre.Y += Fy; }
  void operator()(OpPushClip& o) const { o.X0 += Fx, o.X1 += Fx, o.Y0 += Fy, o.Y1 += Fy; }
  void operator()(OpPopClip&) const {}
  // The glyphs follow without being touched, as their positions are relative to the origin.
  void operator()(OpGlyphs& o) const { o.Origin.X += Fx, o.Origin.Y += Fy; }
  void operator()(OpInputArea& o) const { o.X0 += Dx, o.X1 += Dx, o.Y0 += Dy, o.Y1 += Dy; }
  void operator()(OpAccessible& o) const { o.X0 += Dx, o.X1 += Dx, o.Y0 += Dy, o.Y1 += Dy; }
  void operator()(OpAccessibleEnd&) const {}
};

}  // namespace

void Translate(Ops& ops, size_t from, int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  const Mover m{dx, dy};
  // Shifts add up: an edge at 5 moved by 10, then by 20 with its parent, ends at 35.
  for (size_t i = from; i < ops.List.size(); ++i) std::visit(m, ops.List[i]);
}

}  // namespace toolkit
