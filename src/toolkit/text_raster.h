// Paints positioned glyphs with cairo.
#pragma once

#include "toolkit/ops.h"

typedef struct _cairo cairo_t;

namespace toolkit {

void PaintGlyphs(cairo_t* cr, const OpGlyphs& op);

}  // namespace toolkit
