// The chart's picture painted with cairo, its texts set in the program's own font (Kanit)
// through the toolkit's shaper: what the PNG shows, and how wide each text is.
#pragma once

#include <cairo.h>

#include <memory>

#include "base/failure.h"
#include "chart_picture.h"

namespace toolkit {
struct TextShaper;
}

namespace ravo::rates {

// The chart's font, shaped; fails, saying why, when the font cannot be read.
struct ChartType {
  std::shared_ptr<toolkit::TextShaper> Shaper;
};
base::Result<ChartType> NewChartType();

// How wide a text is in the chart's font.
MeasureText MeasureWith(ChartType& type);

// Paints the picture onto `cr`, whose surface is the picture's size.
void PaintChart(cairo_t* cr, const ChartPicture& picture, ChartType& type);

}  // namespace ravo::rates
