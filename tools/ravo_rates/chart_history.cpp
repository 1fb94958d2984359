/*
 * Turns stored rows into one record per office, then into the views that the drawing reads. One
 * pass over the history gathers each office's points and latest rates; the texts, the order and
 * the best marks follow once every row is in. The chart's data owns none of this, so the records
 * must outlive it.
 */
#include "chart_history.h"

#include <algorithm>
#include <iterator>

#include "history_output.h"
#include "ravo/utilities/office_table.h"
#include "summary.h"
#include "translate.h"

namespace ravo::rates {
namespace {

// The best latest buy and sell among the offices read lately, when two or more were.
void MarkBest(std::vector<ChartOffice>& offices) {
  // The start value is never subtracted from: with no offices, neither loop below runs.
  int64_t newest = INT64_MIN;
  for (const ChartOffice& o : offices) newest = std::max(newest, o.LatestAt);
  auto lately = [&](const ChartOffice& o) { return newest - o.LatestAt <= kStaleAfterMicros; };
  std::optional<Decimal> bestBuy, bestSell;
  size_t compared = 0;
  for (const ChartOffice& o : offices) {
    if (!lately(o)) continue;
    ++compared;
    // Buy is best when highest, sell when lowest: with buys 4.01 and 4.03 and sells 4.10 and 4.12,
    // the second office has the best buy, the first the best sell. Offices that tie are all
    // marked.
    if (!bestBuy || o.LatestBuy > *bestBuy) bestBuy = o.LatestBuy;
    if (!bestSell || o.LatestSell < *bestSell) bestSell = o.LatestSell;
  }
  if (compared < 2) return;
  for (ChartOffice& o : offices) {
    if (!lately(o)) continue;
    o.BestBuy = o.LatestBuy == *bestBuy;
    o.BestSell = o.LatestSell == *bestSell;
  }
}

// The chart's texts in the user's language (translate.h).
ChartTexts TranslatedChartTexts() {
  static constexpr const char* ChartTexts::*kEach[] = {&ChartTexts::Title,
                                                       &ChartTexts::Buy,
                                                       &ChartTexts::Sell,
                                                       &ChartTexts::BestBuy,
                                                       &ChartTexts::BestSell,
                                                       &ChartTexts::TimeCaption,
                                                       &ChartTexts::DayCaption,
                                                       &ChartTexts::NoReadings,
                                                       &ChartTexts::CannotWrite,
                                                       &ChartTexts::CannotDrawTexts,
                                                       &ChartTexts::CannotDraw,
                                                       &ChartTexts::CannotFindModule,
                                                       &ChartTexts::CannotLoadModule,
                                                       &ChartTexts::NoEntry};
  // Compares sizes, so it holds only while each member is a const char*. A new member without an
  // entry above stops the build.
  static_assert(sizeof(ChartTexts) == std::size(kEach) * sizeof(const char*),
                "a text of the chart's that is not translated");
  ChartTexts texts;
  for (const char* ChartTexts::*text : kEach) texts.*text = Tr(texts.*text);
  return texts;
}

}  // namespace

base::Result<std::vector<ChartOffice>> ChartOfficesOf(HistoryDb& history,
                                                      const HistoryQuery& query) {
  std::vector<ChartOffice> offices;
  // Kept outside the callback, so it lasts from one row to the next.
  LastRates last;
  const base::Result<void> read = ForEachStored(history, query, [&](const StoredRow& row) {
    const std::optional<PerUnit>& rates = RatesOfRow(last, row);
    if (!rates) return true;
    // A handful of offices: looked through, not looked up.
    auto office = std::find_if(offices.begin(), offices.end(),
                               [&](const ChartOffice& o) { return o.Office == row.Office; });
    if (office == offices.end()) {
      ChartOffice o;
      o.Office = std::string(row.Office);
      // An office outside the table gets a place past its end: with a table of 5 and 2 offices
      // already gathered, 7. The sort below thus puts it after the table's offices.
      o.Colour = utilities::kOffices.size() + offices.size();
      if (const utilities::OfficeFacts* f = utilities::OfficeByKey(row.Office))
        o.Colour = static_cast<size_t>(f - utilities::kOffices.data());
      offices.push_back(std::move(o));
      office = offices.end() - 1;
    }
    // The history counts microseconds, the chart milliseconds. LatestAt stays in microseconds, as
    // MarkBest compares it with kStaleAfterMicros.
    office->Points.push_back({row.ReadAt / 1000, ValueOf(rates->Buy), ValueOf(rates->Sell)});
    // Each row overwrites the latest, so an office's rows must come oldest first.
    office->LatestAt = row.ReadAt;
    office->LatestBuy = rates->Buy;
    office->LatestSell = rates->Sell;
    return true;
  });
  if (!read.Ok()) return {{}, read.Error};
  for (ChartOffice& o : offices) {
    o.LatestBuyText = TextOf(o.LatestBuy, kLeastDecimals);
    o.LatestSellText = TextOf(o.LatestSell, kLeastDecimals);
  }
  std::sort(offices.begin(), offices.end(),
            [](const ChartOffice& a, const ChartOffice& b) { return a.Colour < b.Colour; });
  MarkBest(offices);
  return {std::move(offices), std::nullopt};
}

// The currency is a view as well, and adding to or changing `offices` afterwards can leave the
// data pointing at freed memory.
ChartData ChartDataOf(const std::vector<ChartOffice>& offices, std::string_view currency) {
  ChartData data;
  data.Currency = currency;
  data.Texts = TranslatedChartTexts();
  for (const ChartOffice& o : offices)
    data.Series.push_back(
        {o.Office, o.Colour, o.Points, o.LatestBuyText, o.LatestSellText, o.BestBuy, o.BestSell});
  return data;
}

}  // namespace ravo::rates
