// `ravo-rates history CURRENCY --summary`: is now a good time? Per office, from the kept
// readings of a span: the latest rates and how old they are, how much they moved since the
// span's first reading, their lowest and highest, the spread (sell minus buy), and the best of
// the offices now. A latest reading older than twice the recording interval is stale: the office
// has not been read lately, and is not compared.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decimal.h"
#include "history.h"

namespace ravo::rates {

// How often the recording timer keeps a reading (the package's ravo-rates-record.timer); a
// reading older than twice this is stale.
inline constexpr std::chrono::minutes kRecordEvery{RAVO_RECORD_MINUTES};
inline constexpr int64_t kStaleAfterMicros =
    std::chrono::duration_cast<std::chrono::microseconds>(2 * kRecordEvery).count();

struct SideSummary {
  Decimal First, Latest, Low, High;
};

struct OfficeSummary {
  std::string Office;
  int64_t FirstAt = 0, LatestAt = 0;  // microseconds since 1970-01-01 UTC
  size_t Readings = 0;                // of those, the ones with rates
  SideSummary Buy, Sell;
  bool Stale = false;
  bool BestBuy = false, BestSell = false;
};

// Takes the kept rows one by one (ForEachStored's order), each office by itself; rows whose
// quotation is no rate are left out.
struct SummaryBuilder {
  std::vector<OfficeSummary> Offices;
  // The last quotation of each office and its rates, as most rows repeat it. Kept here rather
  // than in a LastRates, whose rates come with their texts: the summary writes none, and making
  // them for each new quotation cost a year's summary some 40 % more time.
  struct Last {
    std::string Buy, Sell;
    int QuotedPer = 0;
    std::optional<Decimal> BuyRate, SellRate;
  };
  std::vector<Last> Quoted;
};
void AddRow(SummaryBuilder& b, const StoredRow& row);

// Takes the offices of `later`, built from the readings after every one of `b`'s.
void Merge(SummaryBuilder& b, const SummaryBuilder& later);

// The offices in the table's order (then any other), marked stale against `now` and best among
// those that are not.
std::vector<OfficeSummary> Finish(SummaryBuilder& b, int64_t nowMicros);

// "2m", "3h 5m", "2d 4h": how long ago, in at most two units.
std::string AgeText(int64_t micros);

// The summary as aligned text for a terminal, headed by the currency and the span's start.
std::string SummaryText(const std::vector<OfficeSummary>& offices, std::string_view currency,
                        int64_t nowMicros);

}  // namespace ravo::rates
