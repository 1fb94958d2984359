// The chart module's one exported function (chart_module.h).
#include <algorithm>
#include <cstring>
#include <exception>

#include "chart_module.h"
#include "filled.h"

extern "C" __attribute__((visibility("default"))) int RavoRatesDrawChart(
    const RavoChartRequest* request, char* why, size_t whySize) {
  std::string failure;
  try {
    const ravo::rates::ChartData data = ravo::rates::DataOf(*request);
    const base::Result<void> drawn = ravo::rates::DrawChart(
        data, request->Svg ? ravo::rates::ChartFormat::Svg : ravo::rates::ChartFormat::Png,
        request->Path);
    if (drawn.Ok()) return 0;
    failure = drawn.Error->Text;
  } catch (const std::exception& e) {
    // Nothing may unwind into the program, whose runtime is not the module's.
    failure = ravo::rates::Filled(request->Texts->CannotDraw, {{"why", e.what()}});
  }
  if (whySize > 0) {
    const size_t n = std::min(failure.size(), whySize - 1);
    std::memcpy(why, failure.data(), n);
    why[n] = '\0';
  }
  return 1;
}
