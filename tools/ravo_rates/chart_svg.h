// The chart's picture as an SVG document: its texts stay <text> elements (in the program's
// font where the viewer has it, else a sans-serif one), which any renderer draws and a reader
// can search, copy and translate; lines and marks are paths. Its size is in its own units, CSS
// pixels: width and height as the viewBox says them.
#pragma once

#include <string>

#include "chart_picture.h"

namespace ravo::rates {

std::string SvgOf(const ChartPicture& picture);

}  // namespace ravo::rates
