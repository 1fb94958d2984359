// The chart of a history: buy and sell per unit over time, one colour and one marker shape per
// office (buy a solid line, sell a dashed one), with the dates along the bottom, złoty up the
// side, a legend, the currency in the title, and each office's latest rates labelled at the
// right, the best of them marked. Drawn into a PNG with cairo, its texts set in the program's
// own font through the toolkit's shaper, or written as an SVG whose texts are <text> elements.
//
// How it is made (chart_picture.h): the data's range (chart_scale.h) and the measured texts
// become a picture, a list of strokes, marks and texts in pixels; the PNG paints that list
// (chart_paint.h), the SVG writes it (chart_svg.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "toolkit/color.h"
#include "translate.h"

namespace ravo::rates {

// The chart's size: pixels of the PNG, and the SVG's own units (its width, height and viewBox,
// which are CSS pixels).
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
  // The latest rates as the labels at the right write them (with the decimals their quotation
  // has); empty: written from the latest point.
  std::string_view LatestBuy, LatestSell;
  bool BestBuy = false, BestSell = false;  // the latest rates are the best of the offices now
};

// The chart's words and its failures, as formats whose {Name} placeholders the drawing fills
// (filled.h), marked for the catalog. The drawing has no catalog: the program hands it these in
// the user's language (ChartDataOf, chart_history.h); as they stand, they are English.
struct ChartTexts {
  const char* Title = TrLater("{currency} in PLN: buy and sell per unit");
  const char* Buy = TrLater("buy");  // the legend's
  const char* Sell = TrLater("sell");
  const char* BestBuy = TrLater("best buy");  // after a latest rate that is the best
  const char* BestSell = TrLater("best sell");
  const char* TimeCaption = TrLater("date, local time");   // under the times
  const char* DayCaption = TrLater("{date}, local time");  // ... when they lie within one day
  const char* NoReadings = TrLater("no readings of {currency} to draw");
  const char* CannotWrite = TrLater("cannot write the chart {file}: {why}");
  const char* CannotDrawTexts = TrLater("cannot draw the chart's texts: {why}");
  const char* CannotDraw = TrLater("cannot draw the chart: {why}");
  // The program's own, where it loads the drawing as a module (chart_module.h).
  const char* CannotFindModule = TrLater("cannot find the chart module: {why}");
  const char* CannotLoadModule = TrLater("cannot load the chart module: {why}");
  const char* NoEntry = TrLater("cannot load the chart module: {module} has no {entry}");
};

struct ChartData {
  std::string_view Currency;
  std::vector<ChartSeries> Series;
  ChartTexts Texts;
};

// The colour of the office at `place` in the office table: colours that stay apart for people
// who tell red from green poorly, too, and on white.
toolkit::Color ChartColour(size_t place);

enum class ChartFormat { Png, Svg };

// Draws the chart, kChartWidth × kChartHeight, into the file at `path`: first into a new file
// beside it, which then takes its name, so that a failure leaves no half-written chart. Fails
// when there is nothing to draw, the font cannot be read, or the file cannot be written.
base::Result<void> DrawChart(const ChartData& data, ChartFormat format, const std::string& path);

}  // namespace ravo::rates
