/*
 * Folds kept rows into one running summary per office, then ranks the offices and lays them out as
 * a table. AddRow takes rows oldest first, and Merge joins a builder of later rows onto an earlier
 * one. Finish then sorts the offices, marks stale and best ones, and its result goes to
 * SummaryText. Nothing here sorts by time: first and latest values come purely from the order of
 * the calls.
 */
#include "summary.h"

#include <algorithm>

#include "rate_rule.h"
#include "ravo/utilities/office_table.h"
#include "text_columns.h"
#include "times.h"
#include "translate.h"

namespace ravo::rates {
namespace {

constexpr int kDecimals = 3;

// The first rate seeds all four values, so Low and High never compare against an unset Decimal.
void Take(SideSummary& s, const Decimal& rate, bool first) {
  if (first) s.First = s.Low = s.High = rate;
  s.Latest = rate;
  if (rate < s.Low) s.Low = rate;
  if (rate > s.High) s.High = rate;
}

// A change with its sign: "+0.012", "-0.004", "0.000".
std::string ChangeText(const Decimal& change) {
  std::string text = TextOf(change, kDecimals);
  if (change.Digits > 0) text.insert(text.begin(), '+');
  return text;
}

// While marks are shown, a rate that is not best gets a blank in place of the star, which keeps
// the cells of a column equally long.
std::string Marked(std::string text, bool best, bool marks) {
  if (best || marks) text.push_back(best ? '*' : ' ');
  return text;
}

}  // namespace

void AddRow(SummaryBuilder& b, const StoredRow& row) {
  size_t at = 0;
  while (at < b.Offices.size() && b.Offices[at].Office != row.Office) ++at;
  // Offices and Quoted grow together: one index serves both, so an entry added to one needs its
  // partner in the other.
  if (at == b.Offices.size()) {
    b.Offices.emplace_back().Office = std::string(row.Office);
    b.Quoted.emplace_back();
  }
  SummaryBuilder::Last& last = b.Quoted[at];
  // Each side worked out again only when its quotation changed.
  if (last.QuotedPer != row.QuotedPer) {
    // The same text means another rate under another QuotedPer (4.20 for 1 or for 100), so
    // clearing both texts forces both sides to be worked out again.
    last.QuotedPer = row.QuotedPer;
    last.Buy.clear();
    last.Sell.clear();
  }
  if (last.Buy.empty() || last.Buy != row.Buy) {
    last.Buy = row.Buy;
    last.BuyRate = RatePerUnit(row.Buy, row.QuotedPer);
  }
  if (last.Sell.empty() || last.Sell != row.Sell) {
    last.Sell = row.Sell;
    last.SellRate = RatePerUnit(row.Sell, row.QuotedPer);
  }
  // An office whose rows all end here stays listed with Readings 0; Merge and Finish pass over it.
  if (!last.BuyRate || !last.SellRate) return;
  OfficeSummary& o = b.Offices[at];
  const bool first = o.Readings++ == 0;
  if (first) o.FirstAt = row.ReadAt;
  o.LatestAt = row.ReadAt;
  Take(o.Buy, *last.BuyRate, first);
  Take(o.Sell, *last.SellRate, first);
}

void Merge(SummaryBuilder& b, const SummaryBuilder& later) {
  for (const OfficeSummary& l : later.Offices) {
    if (l.Readings == 0) continue;
    auto o = std::find_if(b.Offices.begin(), b.Offices.end(),
                          [&](const OfficeSummary& x) { return x.Office == l.Office; });
    // An entry without readings has no First or Low to keep, so the later one replaces it whole. A
    // new office gets a blank Quoted partner, which makes the next AddRow work out its rates
    // afresh.
    if (o == b.Offices.end() || o->Readings == 0) {
      if (o == b.Offices.end()) {
        b.Offices.push_back(l);
        b.Quoted.emplace_back();
      } else {
        *o = l;
      }
      continue;
    }
    o->Readings += l.Readings;
    o->LatestAt = l.LatestAt;
    // First stays, as the earlier builder's is older. With lows of 4.20 here and 4.10 in the later
    // builder, Low becomes 4.10.
    for (auto [side, next] : {std::pair{&o->Buy, &l.Buy}, std::pair{&o->Sell, &l.Sell}}) {
      side->Latest = next->Latest;
      if (next->Low < side->Low) side->Low = next->Low;
      if (next->High > side->High) side->High = next->High;
    }
  }
}

// Moves the summaries out of the builder, so it is not to be added to or finished again
// afterwards.
std::vector<OfficeSummary> Finish(SummaryBuilder& b, int64_t nowMicros) {
  std::vector<OfficeSummary> out;
  for (OfficeSummary& o : b.Offices)
    if (o.Readings > 0) out.push_back(std::move(o));
  // An office's place is its index in kOffices; an unknown one gets the table's size and so sorts
  // last, and the stable sort leaves several such in the order they were first seen.
  auto place = [](const OfficeSummary& o) {
    const utilities::OfficeFacts* f = utilities::OfficeByKey(o.Office);
    return f ? static_cast<size_t>(f - utilities::kOffices.data()) : utilities::kOffices.size();
  };
  std::stable_sort(out.begin(), out.end(), [&](const OfficeSummary& x, const OfficeSummary& y) {
    return place(x) < place(y);
  });
  // The highest buy and the lowest sell win, among fresh offices only. An age of exactly
  // kStaleAfterMicros still counts as fresh.
  std::optional<Decimal> bestBuy, bestSell;
  size_t fresh = 0;
  for (OfficeSummary& o : out) {
    o.Stale = nowMicros - o.LatestAt > kStaleAfterMicros;
    if (o.Stale) continue;
    ++fresh;
    if (!bestBuy || o.Buy.Latest > *bestBuy) bestBuy = o.Buy.Latest;
    if (!bestSell || o.Sell.Latest < *bestSell) bestSell = o.Sell.Latest;
  }
  // With fewer than two fresh offices there is nothing to compare, so no best flag is set.
  if (fresh < 2) return out;
  for (OfficeSummary& o : out) {
    if (o.Stale) continue;
    // Offices that tie for the best rate are all marked.
    o.BestBuy = o.Buy.Latest == *bestBuy;
    o.BestSell = o.Sell.Latest == *bestSell;
  }
  return out;
}

// A time in the future counts as age 0 and gives "0s". 93,784 seconds give "1d 2h"; 86,700 seconds
// give just "1d", because the zero hours are not skipped to reach the 5 minutes.
std::string AgeText(int64_t micros) {
  const int64_t seconds = std::max<int64_t>(micros, 0) / 1'000'000;
  const int64_t minutes = seconds / 60, hours = minutes / 60, days = hours / 24;
  // The largest unit, and the next one where it is not 0.
  const struct {
    int64_t Count;
    const char* Unit;
  } parts[] = {{days, "d"}, {hours % 24, "h"}, {minutes % 60, "m"}, {seconds % 60, "s"}};
  size_t first = 0;
  while (first + 1 < std::size(parts) && parts[first].Count == 0) ++first;
  std::string text = std::to_string(parts[first].Count);
  text.append(parts[first].Unit);
  if (first + 1 < std::size(parts) && parts[first + 1].Count != 0)
    text.append(" ").append(std::to_string(parts[first + 1].Count)).append(parts[first + 1].Unit);
  return text;
}

std::string SummaryText(const std::vector<OfficeSummary>& offices, std::string_view currency,
                        int64_t nowMicros) {
  // The same condition as in Finish: room for stars is made only when at least two offices were
  // compared.
  const bool marks = std::count_if(offices.begin(), offices.end(),
                                   [](const OfficeSummary& o) { return !o.Stale; }) > 1;
  // TRANSLATORS: the summary's headings: the latest buy and sell, the spread (sell minus buy),
  // the change over the span, the lowest and highest of each, and the latest reading's time.
  std::vector<std::vector<std::string>> table = {{Tr("office"), Tr("buy"), Tr("sell"), Tr("spread"),
                                                  Tr("change"), Tr("buy low-high"),
                                                  Tr("sell low-high"), Tr("latest")}};
  for (const OfficeSummary& o : offices) {
    std::string latest;
    AppendLocalDateTimeMicros(latest, o.LatestAt);
    // TRANSLATORS: {age} is how long ago, in the units d, h, m and s: "5m 20s ago".
    latest += ", " + Tr("{age} ago", {{"age", AgeText(nowMicros - o.LatestAt)}});
    // TRANSLATORS: after a reading older than the recording timer's interval allows.
    if (o.Stale) latest += " " + std::string(Tr("(stale)"));
    // The cells follow the order of the headings, and their number must match too, since widths
    // has one entry per heading.
    table.push_back({
        std::string(base::TerminalText(o.Office)),
        Marked(TextOf(o.Buy.Latest, kDecimals), o.BestBuy, marks),
        Marked(TextOf(o.Sell.Latest, kDecimals), o.BestSell, marks),
        TextOf(Difference(o.Sell.Latest, o.Buy.Latest), kDecimals),
        ChangeText(Difference(o.Buy.Latest, o.Buy.First)) + " / " +
            ChangeText(Difference(o.Sell.Latest, o.Sell.First)),
        TextOf(o.Buy.Low, kDecimals) + "-" + TextOf(o.Buy.High, kDecimals),
        TextOf(o.Sell.Low, kDecimals) + "-" + TextOf(o.Sell.High, kDecimals),
        latest,
    });
  }
  std::vector<size_t> widths(table[0].size(), 0);
  for (const auto& row : table)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], WidthOf(row[i]));
  std::string since;
  // Offices may start at different times, so the heading shows the earliest first reading; without
  // offices the time stays empty.
  if (!offices.empty()) {
    int64_t first = offices[0].FirstAt;
    for (const OfficeSummary& o : offices) first = std::min(first, o.FirstAt);
    AppendLocalDateTimeMicros(since, first);
  }
  std::string out =
      Tr("{currency} in PLN per unit, since {since}", {{"currency", currency}, {"since", since}}) +
      "\n";
  for (const auto& row : table) {
    std::string line;
    // Two blanks separate the columns; the last cell is not padded, so lines get no trailing
    // blanks from it.
    for (size_t i = 0; i < row.size(); ++i)
      line += i + 1 == row.size() ? row[i] : PaddedTo(row[i], widths[i] + 2);
    out += line + "\n";
  }
  return out;
}

}  // namespace ravo::rates
