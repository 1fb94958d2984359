// The ratio measurements' report: each figure with the programs' medians, the result (the median
// of the rounds' own ratios or differences) with its quartiles, its target and whether it is met,
// and a saved run's result beside it; then the figures that have no target.
#pragma once

#include <map>
#include <string>

#include "figures.h"

namespace ravo::bench {

struct RatioFigures {
  // By the names that a saved run uses: start_ravo, hwm_bare, rates_120k, screen_steady_cpu,
  // ratio_start, extra_hwm_kb_wl, ... (every name that RatioReport reads).
  std::map<std::string, double> Medians;
  // The quartiles of the results, under the same names (ratio_start, extra_hwm_kb, ...).
  std::map<std::string, Spread> Quartiles;
};

// The names of the results of pairs, each with its quartiles in RatioFigures::Quartiles.
extern const char* const kPairResults[9];

// The report's table and its closing lines. `before` holds a saved run's medians (empty for
// none). Every name that it reads must be in `figures`.
std::string RatioReport(const RatioFigures& figures, const std::map<std::string, double>& before);

}  // namespace ravo::bench
