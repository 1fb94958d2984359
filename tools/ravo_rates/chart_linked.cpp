// The chart drawn by the drawing linked into the program (chart_module.h).
#include "chart_module.h"

namespace ravo::rates {

base::Result<void> PlotChart(const ChartData& data, ChartFormat format, const std::string& path) {
  return DrawChart(data, format, path);
}

}  // namespace ravo::rates
