/*
 * Paints an operation list onto a cairo image by visiting the operations in order with one
 * painter, which carries the cairo context and the count of open clips from one to the next. The
 * image is cleared first unless the first operation overwrites all of it. Rasterize ends with a
 * flush, after which the pixels can be read directly.
 */
#include "toolkit/raster.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "toolkit/gradient.h"
#include "toolkit/text_raster.h"

namespace toolkit {

namespace {

void SetColor(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
}

// A rounded rectangle path. A radius larger than half the shorter side is reduced to it, so a
// very narrow rectangle becomes a capsule rather than a self-crossing shape.
void RoundRectPath(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
  const double w = x1 - x0, h = y1 - y0;
  // With the path left empty, a fill or stroke paints nothing and a clip hides everything until
  // its pop.
  if (w <= 0 || h <= 0) {
    cairo_new_path(cr);
    return;
  }
  // For example, a bar 100 px wide and 10 px high with radius 8 gets 5; a negative radius becomes
  // 0.
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  constexpr double kPi = std::numbers::pi;
  cairo_new_sub_path(cr);
  // cairo joins each arc to the one before with a straight line, which makes the sides. With y
  // pointing down, growing angles run clockwise, here from the top right corner.
  cairo_arc(cr, x1 - r, y0 + r, r, -kPi / 2, 0);
  cairo_arc(cr, x1 - r, y1 - r, r, 0, kPi / 2);
  cairo_arc(cr, x0 + r, y1 - r, r, kPi / 2, kPi);
  cairo_arc(cr, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

struct Painter {
  cairo_t* Cr;
  cairo_surface_t* Surface;
  int Width, Height;
  int ClipDepth = 0;

  void operator()(const OpLinearGradient& g) {
    const bool opaque = g.Color1.A == 255 && g.Color2.A == 255;
    if (ClipDepth == 0 && opaque) {
      // Fast path: the gradient replaces every pixel, so write it straight into the surface.
      cairo_surface_flush(Surface);
      FillGradient(g, cairo_image_surface_get_data(Surface),
                   cairo_image_surface_get_stride(Surface), Width, Height);
      // cairo must be told of pixels written without it, or it may go on using what it has cached.
      cairo_surface_mark_dirty(Surface);
      return;
    }
    // Under a clip or with transparency the gradient must not simply replace pixels, so it fills a
    // scratch image that cairo then blends in.
    cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    FillGradient(g, cairo_image_surface_get_data(tmp), cairo_image_surface_get_stride(tmp), Width,
                 Height);
    cairo_surface_mark_dirty(tmp);
    cairo_set_source_surface(Cr, tmp, 0, 0);
    cairo_paint(Cr);
    cairo_surface_destroy(tmp);
  }
  void operator()(const OpFillRect& o) {
    // cairo accepts negative sizes and would fill an inverted rectangle too.
    if (o.X1 <= o.X0 || o.Y1 <= o.Y0) return;
    cairo_rectangle(Cr, o.X0, o.Y0, o.X1 - o.X0, o.Y1 - o.Y0);
    SetColor(Cr, o.C);
    cairo_fill(Cr);
  }
  void operator()(const OpFillRoundRect& o) {
    RoundRectPath(Cr, o.X0, o.Y0, o.X1, o.Y1, o.Radius);
    SetColor(Cr, o.C);
    cairo_fill(Cr);
  }
  void operator()(const OpStrokeRoundRect& o) {
    RoundRectPath(Cr, o.X0, o.Y0, o.X1, o.Y1, o.Radius);
    Stroke(o.Width, o.C);
  }
  void operator()(const OpStrokePath& o) {
    // A single open point draws nothing; a single closed one draws a round dot as wide as the
    // line.
    if (o.Points.empty()) return;
    cairo_new_path(Cr);
    cairo_move_to(Cr, o.Points[0].X, o.Points[0].Y);
    for (size_t i = 1; i < o.Points.size(); ++i) cairo_line_to(Cr, o.Points[i].X, o.Points[i].Y);
    if (o.Closed) cairo_close_path(Cr);
    Stroke(o.Width, o.C);
  }
  void operator()(const OpFillPath& o) {
    if (o.Points.size() < 3) return;
    cairo_new_path(Cr);
    cairo_move_to(Cr, o.Points[0].X, o.Points[0].Y);
    for (size_t i = 1; i < o.Points.size(); ++i) cairo_line_to(Cr, o.Points[i].X, o.Points[i].Y);
    cairo_close_path(Cr);
    SetColor(Cr, o.C);
    cairo_fill(Cr);
  }
  void operator()(const OpFillCircle& o) {
    if (o.Radius <= 0) return;
    cairo_new_path(Cr);
    cairo_arc(Cr, o.Centre.X, o.Centre.Y, o.Radius, 0, 2 * std::numbers::pi);
    SetColor(Cr, o.C);
    cairo_fill(Cr);
  }
  void operator()(const OpPushClip& o) {
    // cairo_clip only narrows the clip, so the state before it is saved for the pop to bring back.
    // Nested clips intersect.
    cairo_save(Cr);
    ++ClipDepth;
    RoundRectPath(Cr, o.X0, o.Y0, o.X1, o.Y1, o.Radius);
    cairo_clip(Cr);
  }
  void operator()(const OpPopClip&) {
    if (ClipDepth == 0) return;  // unbalanced pop: ignore rather than corrupt cairo's state
    --ClipDepth;
    cairo_restore(Cr);
  }
  void operator()(const OpGlyphs& o) { PaintGlyphs(Cr, o); }
  void operator()(const OpInputArea&) {}
  void operator()(const OpAccessible&) {}
  void operator()(const OpAccessibleEnd&) {}

  void Stroke(float w, Color c) {
    cairo_set_line_width(Cr, w);
    cairo_set_line_cap(Cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(Cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(Cr, c);
    cairo_stroke(Cr);
  }
};

// Matches the condition of Painter's fast path: no clip can be open at the first operation, so an
// opaque gradient there replaces every pixel and needs no clearing before it.
bool StartsWithOpaqueGradient(const Ops& ops) {
  if (ops.List.empty()) return false;
  const auto* g = std::get_if<OpLinearGradient>(&ops.List.front());
  return g && g->Color1.A == 255 && g->Color2.A == 255;
}

}  // namespace

void Resize(Image& img, int w, int h) {
  w = std::max(w, 0), h = std::max(h, 0);
  if (img.Surface && img.Width == w && img.Height == h) return;
  // The old surface lives on while a copy of the image still holds it.
  img.Surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy);
  img.Width = w, img.Height = h;
}

void Rasterize(const Ops& ops, Image& img) {
  if (!img.Surface) Resize(img, img.Width, img.Height);
  cairo_t* cr = cairo_create(img.Surface.get());
  if (!StartsWithOpaqueGradient(ops)) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  Painter p{cr, img.Surface.get(), img.Width, img.Height};
  for (const Op& op : ops.List) std::visit(p, op);
  while (p.ClipDepth-- > 0) cairo_restore(cr);
  cairo_destroy(cr);
  cairo_surface_flush(img.Surface.get());
}

// Points into the surface, so it holds only until Resize replaces that. The image must already
// have a surface.
const unsigned char* Pixels(const Image& img) {
  return cairo_image_surface_get_data(img.Surface.get());
}

int Stride(const Image& img) {
  return cairo_image_surface_get_stride(img.Surface.get());
}

bool WritePng(const Image& img, const std::string& path) {
  return cairo_surface_write_to_png(img.Surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace toolkit
