// What a watch knows between its readings, as data: the latest reading of each office and
// currency, what it last wrote of each, which offices are best, and which thresholds are met.
// Each office's readings arrive on their own (watch.h reads the offices of a round at once and
// takes each as it comes); Arrive says what to write of them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "amounts.h"
#include "decimal.h"
#include "reading.h"

namespace ravo::rates {

// What a watch last wrote of an office and currency: its rates as quoted, their unit and the
// status they came with, or the kind of its failure. A failure of the same kind again is no
// change, whatever its text says this time ("deadline exceeded", then "Operation timed out").
struct LastShown {
  bool Ok = false;
  int HttpStatus = 0;
  int QuotedPer = 1;
  std::string Buy, Sell;
  ErrorKind Kind = ErrorKind::Fetch;
  friend bool operator==(const LastShown&, const LastShown&) = default;
};
LastShown ShownOf(const Reading& r);

// The thresholds a watch ends at (or, with --repeat, tells of): a buy rate per unit above
// `BuyAbove` or a sell rate below `SellBelow` at any of its offices, in any of its currencies.
struct Thresholds {
  std::optional<Decimal> BuyAbove, SellBelow;
};

enum class Side { Buy, Sell };

// A threshold that a reading meets, with the exact rate.
struct Crossing {
  std::string Office, Currency;
  Side Of = Side::Buy;
  Decimal Rate, Threshold;
};

// "kwadrat sells at 4.2468, below 4.25"; with `currency`, "kwadrat sells EUR at ...".
std::string SentenceOf(const Crossing& c, bool currency);

// The thresholds that the readings whose rates count (Assessed::Counts) meet.
std::vector<Crossing> MetThresholds(std::span<const Assessed> readings, const Thresholds& t);

// The best offices of a currency changed: who is best now, and who was.
struct BestChange {
  std::string Currency;
  Side Of = Side::Buy;
  std::vector<std::string> Now, Before;
  Decimal Rate;  // the best rate now, per unit
};

// "best buy of EUR now at kwadrat (4.2639), was tadek".
std::string SentenceOf(const BestChange& c);

struct WatchState {
  std::vector<const utilities::OfficeFacts*> Offices;
  std::vector<std::string> Currencies;
  // One slot per office and currency, the currencies of an office together.
  std::vector<std::optional<Reading>> Latest;
  std::vector<std::optional<LastShown>> Shown;
  std::vector<bool> MetBuy, MetSell;
  // Per currency: the offices that were best when the watch last said so.
  std::vector<std::vector<std::string>> BestBuy, BestSell;
  // Per currency: every office had been read when the best was last looked at.
  std::vector<bool> Complete;
};

WatchState NewWatchState(std::span<const utilities::OfficeFacts* const> offices,
                         std::span<const std::string> currencies);

// What to write after an office's readings came.
struct WatchStep {
  // The latest reading of every office and currency that has one, assessed together: the best
  // marks are against the latest of every office.
  std::vector<Assessed> Latest;
  std::vector<size_t> Changed;  // places in Latest of the arrived readings that changed
  std::vector<BestChange> Best;
  std::vector<Crossing> Crossed;  // thresholds met now that were not met at the reading before
  std::vector<Crossing> Met;      // every threshold that the arrived readings meet
};

// Takes the readings of the office at `office` (its place in the state's offices), one per
// currency. The step's Latest point into the state: it is valid until the next Arrive.
WatchStep Arrive(WatchState& state, size_t office, std::vector<Reading> readings,
                 const Thresholds& thresholds, const std::optional<Amount>& amount);

}  // namespace ravo::rates
