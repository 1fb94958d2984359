#include "toolkit/text_raster.h"

#include <cairo.h>

#include <vector>

namespace toolkit {

namespace {

// From this size on, glyphs are drawn as their outlines are: a pixel is then a small part of a
// stroke, and fitting each glyph to the pixel grid would cost more than it shows.
constexpr float kUnhintedFromPx = 48;

// Glyphs below that size get the light hinting of FreeType's auto-hinter, which fits heights to
// whole pixels (crisp baselines, x-heights and horizontal bars) and leaves widths alone. It looks
// much like the fonts' own TrueType hinting at a fraction of its cost: that runs a bytecode
// program for every glyph, which made the first frame, where every glyph is drawn once, two and
// a half times as long.
const cairo_font_options_t* HintingFor(float sizePx) {
  static const auto make = [](cairo_hint_style_t style) {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, style);
    return o;
  };
  static const cairo_font_options_t* light = make(CAIRO_HINT_STYLE_SLIGHT);
  static const cairo_font_options_t* none = make(CAIRO_HINT_STYLE_NONE);
  return sizePx < kUnhintedFromPx ? light : none;
}

}  // namespace

void PaintGlyphs(cairo_t* cr, const OpGlyphs& op) {
  if (!op.Face || op.Glyphs.empty() || op.C.A == 0) return;
  std::vector<cairo_glyph_t> glyphs(op.Glyphs.size());
  for (size_t i = 0; i < glyphs.size(); ++i)
    glyphs[i] = {op.Glyphs[i].Id, op.Origin.X + op.Glyphs[i].X, op.Origin.Y + op.Glyphs[i].Y};
  cairo_set_font_options(cr, HintingFor(op.SizePx));
  cairo_set_font_face(cr, op.Face.get());
  cairo_set_font_size(cr, op.SizePx);
  cairo_set_source_rgba(cr, op.C.R / 255.0, op.C.G / 255.0, op.C.B / 255.0, op.C.A / 255.0);
  cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
}

}  // namespace toolkit
