// The operation list: what a frame paints, in paint order, plus the input areas that the
// frame's buttons register. Layout functions append to it; the rasteriser and the input router
// read it. One list serves every frame: Reset keeps its storage.
//
// Coordinates are pixels with the origin at the top left of the drawing area. A layout function
// paints at its own origin; its parent moves what it painted with Translate once it knows where
// the child goes (children are measured before they are placed).
#pragma once

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "toolkit/accessible_node.h"
#include "toolkit/color.h"

namespace toolkit {

struct ClickState;

struct PointF {
  float X = 0, Y = 0;
};

// Paints the current clip area with a two-stop linear gradient, mixed in linear light. Beyond
// the stops the stop's own colour holds.
struct OpLinearGradient {
  PointF Stop1;
  Color Color1;
  PointF Stop2;
  Color Color2;
};

// Fills [X0, X1) × [Y0, Y1).
struct OpFillRect {
  int X0, Y0, X1, Y1;
  Color C;
};

// Fills a rectangle whose four corners are rounded with the same radius.
struct OpFillRoundRect {
  float X0, Y0, X1, Y1, Radius;
  Color C;
};

// Strokes the outline of a rounded rectangle, centred on it.
struct OpStrokeRoundRect {
  float X0, Y0, X1, Y1, Radius, Width;
  Color C;
};

// Strokes a polyline (or a closed polygon) with round caps and round joins.
struct OpStrokePath {
  std::vector<PointF> Points;
  bool Closed = false;
  float Width = 1;
  Color C;
};

// Fills a polygon (the points joined in order and closed), non-zero winding: a flag's triangle,
// a chevron.
struct OpFillPath {
  std::vector<PointF> Points;
  Color C;
};

struct OpFillCircle {
  PointF Centre;
  float Radius;
  Color C;
};

// Clips later paint to a rounded rectangle until the matching OpPopClip.
struct OpPushClip {
  float X0, Y0, X1, Y1, Radius;
};
struct OpPopClip {};

// Glyphs of one face at one size, positioned relative to Origin (the baseline start).
struct GlyphPos {
  uint32_t Id;
  float X, Y;
};
struct OpGlyphs {
  std::shared_ptr<cairo_font_face_t> Face;  // cairo's face (cairo-ft over the shaper's FT_Face)
  float SizePx;
  PointF Origin;
  std::vector<GlyphPos> Glyphs;
  Color C;
};

// The rectangle in which a button takes pointer input for the next frame's events.
struct OpInputArea {
  ClickState* Target;
  int X0, Y0, X1, Y1;
};

// An accessible node's rectangle (accessible.h): node `Node` of Ops::Nodes, whose content follows
// up to the matching OpAccessibleEnd. Painted by nobody.
struct OpAccessible {
  uint32_t Node;
  int X0, Y0, X1, Y1;
};
struct OpAccessibleEnd {};

using Op = std::variant<OpLinearGradient, OpFillRect, OpFillRoundRect, OpStrokeRoundRect,
                        OpStrokePath, OpFillPath, OpFillCircle, OpPushClip, OpPopClip, OpGlyphs,
                        OpInputArea, OpAccessible, OpAccessibleEnd>;

struct Ops {
  std::vector<Op> List;
  // The accessible nodes' records, when Describe asks the elements to record them.
  std::vector<AccessibleNode> Nodes;
  bool Describe = false;
};

// Empties the list for the next frame; whether it describes stays as set.
inline void Reset(Ops& ops) {
  ops.List.clear();
  ops.Nodes.clear();
}
inline size_t Mark(const Ops& ops) {
  return ops.List.size();
}
template <class T>
void Add(Ops& ops, T op) {
  ops.List.emplace_back(std::move(op));
}

// Moves every operation added since `from` by (dx, dy).
void Translate(Ops& ops, size_t from, int dx, int dy);

}  // namespace toolkit
