#include "toolkit/text_raster.h"

#include <cairo.h>

#include <vector>

namespace toolkit {

void PaintGlyphs(cairo_t* cr, const OpGlyphs& op) {
  if (!op.Face || op.Glyphs.empty() || op.C.A == 0) return;
  std::vector<cairo_glyph_t> glyphs(op.Glyphs.size());
  for (size_t i = 0; i < glyphs.size(); ++i) {
    glyphs[i] = {op.Glyphs[i].Id, op.Origin.X + op.Glyphs[i].X, op.Origin.Y + op.Glyphs[i].Y};
  }
  cairo_set_font_face(cr, op.Face.get());
  cairo_set_font_size(cr, op.SizePx);
  cairo_set_source_rgba(cr, op.C.R / 255.0, op.C.G / 255.0, op.C.B / 255.0, op.C.A / 255.0);
  cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
}

}  // namespace toolkit
