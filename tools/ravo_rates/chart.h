// The chart of a history: buy and sell per unit over time, one colour per office (buy a solid
// line, sell a dashed one), with the dates along the bottom, złoty up the side, a legend and the
// currency in the title. Drawn with cairo into a PNG or an SVG file; its texts are set in the
// program's own font through the toolkit's shaper.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "toolkit/color.h"

namespace ravo::rates {

inline constexpr int kChartWidth = 1200;
inline constexpr int kChartHeight = 675;

struct ChartPoint {
  int64_t At = 0;            // milliseconds since 1970-01-01 UTC
  double Buy = 0, Sell = 0;  // per unit
};

// What a chart shows: views of readings that the caller holds for as long as the drawing takes.
struct ChartSeries {
  std::string_view Office;  // its key, as the legend shows it
  size_t Colour = 0;        // which of the chart's colours: the office's place in the office table
  std::span<const ChartPoint> Points;  // oldest first
};

struct ChartData {
  std::string_view Currency;
  std::vector<ChartSeries> Series;
};

// The colour of the office at `place` in the office table: colours that stay apart for people
// who tell red from green poorly, too, and on white.
toolkit::Color ChartColour(size_t place);

// Where a chart puts its data: the plot's rectangle in pixels, and the times and values at its
// edges.
struct ChartFrame {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  int64_t From = 0, To = 0;
  double Low = 0, High = 0;
};
ChartFrame FrameOf(const ChartData& data, int width, int height);
double XOf(const ChartFrame& frame, int64_t at);
double YOf(const ChartFrame& frame, double value);

enum class ChartFormat { Png, Svg };

// Draws the chart, kChartWidth × kChartHeight, into the file at `path`: first into a new file
// beside it, which then takes its name, so that a failure leaves no half-written chart. Fails
// when there is nothing to draw, the font cannot be read, or the file cannot be written.
base::Result<void> DrawChart(const ChartData& data, ChartFormat format, const std::string& path);

}  // namespace ravo::rates
