// Paints positioned glyphs with cairo.
#pragma once

#include <cairo.h>

#include "toolkit/ops.h"

namespace toolkit {

void PaintGlyphs(cairo_t* cr, const OpGlyphs& op);

}  // namespace toolkit
