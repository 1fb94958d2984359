// The chart is drawn by a module of its own (ravo-rates-chart), loaded only when a chart is
// asked for: cairo, HarfBuzz, FreeType and what they load cost every start of the program some
// milliseconds, and a reading of the rates needs none of them. Between the program and the
// module only plain C records pass, so that neither needs the other's C++ runtime.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/failure.h"
#include "chart.h"

extern "C" {

// One office's readings: the office's key and the points, oldest first; the texts of its latest
// rates and whether they are the best (ChartSeries).
struct RavoChartSeries {
  const char* Office;
  size_t OfficeSize;
  size_t Colour;
  const ravo::rates::ChartPoint* Points;
  size_t PointCount;
  const char* LatestBuy;
  size_t LatestBuySize;
  const char* LatestSell;
  size_t LatestSellSize;
  int BestBuy, BestSell;  // 1 or 0
};

struct RavoChartRequest {
  const char* Currency;
  size_t CurrencySize;
  const RavoChartSeries* Series;
  size_t SeriesCount;
  int Svg;           // 1 for SVG, 0 for PNG
  const char* Path;  // the chart's file
  // The chart's words and failures in the user's language: the module has no catalog.
  const ravo::rates::ChartTexts* Texts;
};

// The module's one function: draws the chart; 0 when it was written, otherwise 1 with why in
// `why` (cut to fit `whySize` bytes and ended by a NUL).
using RavoDrawChart = int (*)(const RavoChartRequest* request, char* why, size_t whySize);
}

namespace ravo::rates {

// The name the module exports its function under. The module's file is where the build puts it
// (RAVO_CHART_MODULE), relative to the folder of the program's own file.
inline constexpr char kChartEntry[] = "RavoRatesDrawChart";

// Draws the chart as DrawChart does: through the module where the program loads it, or
// directly where the program links the drawing (builds without dlopen, and the tests).
base::Result<void> PlotChart(const ChartData& data, ChartFormat format, const std::string& path);

// The request for `data` as the module takes it; `series` holds its records.
RavoChartRequest RequestOf(const ChartData& data, ChartFormat format, const std::string& path,
                           std::vector<RavoChartSeries>& series);
// And back: the data that a request shows.
ChartData DataOf(const RavoChartRequest& request);

}  // namespace ravo::rates
