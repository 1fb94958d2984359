// The chart of a currency's kept readings (`history CURRENCY --plot FILE`): one series per
// office, in the office table's order, then any other office the history holds; readings whose
// quotation is no rate (rate_rule.h) are left out. Each office's latest rates are labelled as
// the window writes them, and the best of them marked among the offices read lately: those
// whose latest reading is within kStaleAfterMicros (summary.h) of the newest one, when there are
// two or more.
#pragma once

#include <string>
#include <vector>

#include "chart.h"
#include "history.h"
#include "reading.h"

namespace ravo::rates {

// What a chart shows of one office, held for as long as the chart's data view it.
struct ChartOffice {
  std::string Office;
  size_t Colour = 0;
  std::vector<ChartPoint> Points;
  Decimal LatestBuy, LatestSell;
  std::string LatestBuyText, LatestSellText;  // as PerUnit writes them
  int64_t LatestAt = 0;                       // microseconds since 1970-01-01 UTC
  bool BestBuy = false, BestSell = false;
};

base::Result<std::vector<ChartOffice>> ChartOfficesOf(HistoryDb& history,
                                                      const HistoryQuery& query);

// The chart's data: views of `offices`, with the chart's texts in the user's language.
ChartData ChartDataOf(const std::vector<ChartOffice>& offices, std::string_view currency);

}  // namespace ravo::rates
