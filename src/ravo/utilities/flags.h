// The flags that cover the chosen language's button: each painted over the rectangle (0,0)-(w,h)
// at the current origin, in px that do not scale with the display, and not clipped to it.
#pragma once

#include "toolkit/ops.h"

namespace ravo::utilities {

// Navy, with white and red diagonals and a white and red cross.
void PaintEnglishFlag(toolkit::Ops& ops, int w, int h);
// White over red, with a 6 px translucent outline centred on the edges.
void PaintPolishFlag(toolkit::Ops& ops, int w, int h);
// Black, red and gold in thirds, with the same outline.
void PaintGermanFlag(toolkit::Ops& ops, int w, int h);

}  // namespace ravo::utilities
