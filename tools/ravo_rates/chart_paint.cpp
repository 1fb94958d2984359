/*
 * Paints the list of strokes, marks and texts in its own order, so later items cover earlier ones.
 * Measuring and painting share one layout function and one font, so the widths that the picture
 * was arranged by are those painted.
 */
#include "chart_paint.h"

#include <cmath>
#include <numbers>

#include "ravo/reading_data/readers.h"
#include "toolkit/shaper.h"
#include "toolkit/text_raster.h"

namespace ravo::rates {
namespace {

constexpr char kFontPath[] = "fonts/Kanit-Regular.ttf";

void SetColour(cairo_t* cr, toolkit::Color c) {
  cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
}

toolkit::TextLayout LayoutOf(ChartType& type, std::string_view text, int sizePx) {
  toolkit::TextParams p;
  p.SizePx = sizePx;
  // Far wider than the chart, so that a text stays on one line; PaintText places it by its first
  // line alone.
  p.MaxWidth = 1 << 20;
  return toolkit::LayoutText(*type.Shaper, text, p);
}

void PaintStroke(cairo_t* cr, const ChartStroke& s) {
  SetColour(cr, s.Colour);
  cairo_set_line_width(cr, s.Width);
  // Bevelled joins: a round join is an arc at each of a line's thousand corners, and at this
  // width it looks the same.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
  // Round caps lengthen each dash by half the width at both ends: at width 2, a dash of 9 shows as
  // 11 and a gap of 5 as 3.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  size_t next = 0;  // of s.Starts
  for (size_t i = 0; i < s.Points.size(); ++i) {
    // Starts holds ascending indices of points that begin a new piece: {2, 4} with six points
    // draws 0-1, 2-3 and 4-5. The first point begins one unlisted; a 0 in the list would block the
    // entries after it.
    const bool starts = i == 0 || (next < s.Starts.size() && s.Starts[next] == i);
    if (starts && i > 0) ++next;
    if (starts)
      cairo_move_to(cr, s.Points[i].X, s.Points[i].Y);
    else
      cairo_line_to(cr, s.Points[i].X, s.Points[i].Y);
  }
  cairo_stroke(cr);
}

void PaintMark(cairo_t* cr, const ChartMark& m) {
  cairo_new_path(cr);
  if (m.Shape == MarkShape::Circle) {
    cairo_arc(cr, m.At.X, m.At.Y, m.Radius, 0, 2 * std::numbers::pi);
  } else {
    // CornersOf returns no corners for a circle, which is why the arc is handled apart.
    const std::vector<ChartPt> corners = CornersOf(m);
    cairo_move_to(cr, corners[0].X, corners[0].Y);
    for (size_t i = 1; i < corners.size(); ++i) cairo_line_to(cr, corners[i].X, corners[i].Y);
    cairo_close_path(cr);
  }
  SetColour(cr, m.Colour);
  // Keeps the path, so that the white outline runs along the same edge and sets the mark off from
  // the lines beneath.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 1);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
}

void PaintText(cairo_t* cr, const ChartText& t, ChartType& type) {
  const toolkit::TextLayout layout = LayoutOf(type, t.Text, t.SizePx);
  // Also guards Lines[0] below.
  if (layout.Glyphs.empty() || layout.Lines.empty()) return;
  double left = t.At.X;
  if (t.Anchor == ChartAnchor::Middle) left -= layout.Width / 2.0;
  if (t.Anchor == ChartAnchor::End) left -= layout.Width;
  // At.Y is the baseline, so the first line's baseline offset is taken off: Y 101 with an offset
  // of 14 gives 87. Rounding keeps the text on whole pixels.
  toolkit::OpGlyphs op{toolkit::CairoFace(type.Shaper->Faces[layout.Face].Face),
                       static_cast<float>(t.SizePx),
                       {static_cast<float>(std::round(left)),
                        static_cast<float>(std::round(t.At.Y) - layout.Lines[0].BaselineY)},
                       layout.Glyphs,
                       t.Colour};
  toolkit::PaintGlyphs(cr, op);
}

}  // namespace

// On failure the Shaper is null and must not reach LayoutOf, which dereferences it.
base::Result<ChartType> NewChartType() {
  base::Result<std::span<const uint8_t>> bytes = reading_data::GetFont(kFontPath);
  if (!bytes.Ok()) return {{}, bytes.Error};
  base::Result<toolkit::FontFace> face = toolkit::ParseLastingFace(bytes.Value);
  if (!face.Ok()) return {{}, face.Error};
  toolkit::FontCollection faces;
  faces.push_back({{"", toolkit::FontStyle::Regular, toolkit::weight::kNormal}, face.Value});
  return {{toolkit::NewShaper(std::move(faces))}, std::nullopt};
}

// The returned function refers to `type`, which must outlive it.
MeasureText MeasureWith(ChartType& type) {
  return [&type](std::string_view text, int sizePx) {
    return double(LayoutOf(type, text, sizePx).Width);
  };
}

void PaintChart(cairo_t* cr, const ChartPicture& picture, ChartType& type) {
  SetColour(cr, picture.Background);
  cairo_paint(cr);
  for (const ChartItem& item : picture.Items) {
    if (const auto* s = std::get_if<ChartStroke>(&item)) PaintStroke(cr, *s);
    if (const auto* m = std::get_if<ChartMark>(&item)) PaintMark(cr, *m);
    if (const auto* t = std::get_if<ChartText>(&item)) PaintText(cr, *t, type);
  }
}

}  // namespace ravo::rates
