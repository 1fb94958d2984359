/*
 * Turns each office's new readings into what a watch has to tell: changed lines, a new best
 * office, and thresholds met or newly crossed. WatchState carries the memory between calls.
 * NewWatchState sizes it once, then Arrive takes one office's readings at a time, stores them,
 * assesses them against the latest of the other offices and returns a WatchStep. The SentenceOf
 * functions word its crossings and best changes for people. A step points into the state, so it
 * has to be used before the next Arrive on that state.
 */
#include "watch_state.h"

#include <algorithm>

#include "translate.h"

namespace ravo::rates {
namespace {

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text.append(text.empty() ? "" : ", ").append(w);
  return text;
}

// The offices that are best for `side` among `latest` in `currency`, in the table's order.
std::vector<std::string> BestOf(std::span<const Assessed> latest, const std::string& currency,
                                Side side, std::optional<Decimal>& rate) {
  std::vector<std::string> best;
  for (const Assessed& a : latest) {
    if (a.Of->Currency != currency || !(side == Side::Buy ? a.BestBuy : a.BestSell)) continue;
    best.emplace_back(a.Of->Office->Key);
    // Stays unset when no office is best, so a caller must see a non-empty list before reading the
    // rate.
    rate = side == Side::Buy ? a.Rates->Buy : a.Rates->Sell;
  }
  return best;
}

}  // namespace

// FetchedAt is left out, so the same rates read again later do not count as a change. A failure
// keeps its kind but not its text.
LastShown ShownOf(const Reading& r) {
  LastShown s;
  s.Ok = r.Rates.Ok();
  s.HttpStatus = r.HttpStatus;
  if (s.Ok) {
    s.Buy = r.Rates.Value.BuyRate;
    s.Sell = r.Rates.Value.SellRate;
    s.QuotedPer = r.QuotedPer;
  } else {
    s.Kind = ErrorKindOf(*r.Rates.Error);
  }
  return s;
}

std::string SentenceOf(const Crossing& c, bool currency) {
  const bool buy = c.Of == Side::Buy;
  const char* format =
      buy ? (currency ? Tr("{office} buys {currency} at {rate}, above {threshold}")
                      : Tr("{office} buys at {rate}, above {threshold}"))
          : (currency ? Tr("{office} sells {currency} at {rate}, below {threshold}")
                      : Tr("{office} sells at {rate}, below {threshold}"));
  return Filled(format, {{"office", c.Office},
                         {"currency", c.Currency},
                         {"rate", TextOf(c.Rate, kLeastDecimals)},
                         {"threshold", TextOf(c.Threshold, 0)}});
}

// The comparisons are strict: with BuyAbove at 4.30, a buy rate of 4.30 is not met and 4.31 is.
// One reading can meet both thresholds and then gives two entries.
std::vector<Crossing> MetThresholds(std::span<const Assessed> readings, const Thresholds& t) {
  std::vector<Crossing> met;
  for (const Assessed& a : readings) {
    if (!a.Counts()) continue;
    const std::string office(a.Of->Office->Key);
    if (t.BuyAbove && a.Rates->Buy > *t.BuyAbove)
      met.push_back({office, a.Of->Currency, Side::Buy, a.Rates->Buy, *t.BuyAbove});
    if (t.SellBelow && a.Rates->Sell < *t.SellBelow)
      met.push_back({office, a.Of->Currency, Side::Sell, a.Rates->Sell, *t.SellBelow});
  }
  return met;
}

std::string SentenceOf(const BestChange& c) {
  const bool buy = c.Of == Side::Buy;
  // Before is empty when this side had no best office until now, so there is nothing to name after
  // "was".
  const char* format =
      c.Before.empty()
          ? (buy ? Tr("best buy of {currency} now at {offices} ({rate})")
                 : Tr("best sell of {currency} now at {offices} ({rate})"))
          : (buy ? Tr("best buy of {currency} now at {offices} ({rate}), was {before}")
                 : Tr("best sell of {currency} now at {offices} ({rate}), was {before}"));
  return Filled(format, {{"currency", c.Currency},
                         {"offices", Joined(c.Now)},
                         {"rate", TextOf(c.Rate, kLeastDecimals)},
                         {"before", Joined(c.Before)}});
}

WatchState NewWatchState(std::span<const utilities::OfficeFacts* const> offices,
                         std::span<const std::string> currencies) {
  WatchState s;
  s.Offices.assign(offices.begin(), offices.end());
  s.Currencies.assign(currencies.begin(), currencies.end());
  // One slot per office and currency, at office * currencies + c: with 3 offices and 2 currencies,
  // office 2 and currency 1 use slot 5 of 0 to 5.
  const size_t slots = offices.size() * currencies.size();
  s.Latest.resize(slots);
  s.Shown.resize(slots);
  s.MetBuy.assign(slots, false);
  s.MetSell.assign(slots, false);
  s.BestBuy.resize(currencies.size());
  s.BestSell.resize(currencies.size());
  s.Complete.assign(currencies.size(), false);
  return s;
}

// The readings must come in the order of state.Currencies, as they are matched by position.
// Surplus ones are ignored, and a missing one leaves its slot as it was.
WatchStep Arrive(WatchState& state, size_t office, std::vector<Reading> readings,
                 const Thresholds& thresholds, const std::optional<Amount>& amount) {
  const size_t currencies = state.Currencies.size();
  std::vector<bool> changed(state.Latest.size(), false);
  for (size_t c = 0; c < currencies && c < readings.size(); ++c) {
    const size_t slot = office * currencies + c;
    LastShown shown = ShownOf(readings[c]);
    changed[slot] = state.Shown[slot] != shown;
    state.Shown[slot] = std::move(shown);
    state.Latest[slot] = std::move(readings[c]);
  }

  // The latest of every office, currency by currency as `all` lists them.
  std::vector<Reading> latest;
  // Leads from a place in `latest` back to its slot. With 2 offices and 2 currencies, all read, it
  // holds 0, 2, 1, 3.
  std::vector<size_t> slotOf;
  for (size_t c = 0; c < currencies; ++c)
    for (size_t o = 0; o < state.Offices.size(); ++o)
      if (const std::optional<Reading>& r = state.Latest[o * currencies + c]) {
        latest.push_back(*r);
        slotOf.push_back(o * currencies + c);
      }
  WatchStep step;
  // The step's readings live in the state's slots, which Assess points at.
  std::vector<const Reading*> places;
  places.reserve(slotOf.size());
  for (const size_t slot : slotOf) places.push_back(&*state.Latest[slot]);
  step.Latest = Assess(latest, amount);
  // `latest` ends with this call, so each Of is moved to the same reading in the state.
  for (size_t i = 0; i < step.Latest.size(); ++i) step.Latest[i].Of = places[i];
  for (size_t i = 0; i < step.Latest.size(); ++i)
    if (slotOf[i] / currencies == office && changed[slotOf[i]]) step.Changed.push_back(i);

  for (size_t c = 0; c < currencies; ++c) {
    // Until every office has been read once, the marks tell the best; from then on, a change.
    bool everyOffice = true;
    for (size_t o = 0; o < state.Offices.size(); ++o)
      everyOffice = everyOffice && state.Latest[o * currencies + c].has_value();
    // Complete is read here before it is set below, so the arrival that completes the first set
    // records the best without announcing it.
    const bool announce = everyOffice && state.Complete[c];
    for (const Side side : {Side::Buy, Side::Sell}) {
      std::optional<Decimal> rate;
      std::vector<std::string> now = BestOf(step.Latest, state.Currencies[c], side, rate);
      std::vector<std::string>& before = (side == Side::Buy ? state.BestBuy : state.BestSell)[c];
      // Offices are compared, not rates: the same best office at a new rate is no change. With no
      // best at all, the former one is kept, so its return is not announced.
      if (now.empty() || now == before) continue;
      if (announce) step.Best.push_back({state.Currencies[c], side, now, before, *rate});
      before = std::move(now);
    }
    if (everyOffice) state.Complete[c] = true;
  }

  // Limited to the office that just arrived, so another office's older reading does not meet a
  // threshold again.
  std::vector<Assessed> arrived;
  for (size_t i = 0; i < step.Latest.size(); ++i)
    if (slotOf[i] / currencies == office) arrived.push_back(step.Latest[i]);
  step.Met = MetThresholds(arrived, thresholds);
  // A crossing is a threshold met now but not at this office's previous arrival. With BuyAbove at
  // 4.30, buy rates of 4.31, 4.32, 4.29 and 4.31 cross at the first and the fourth. A reading that
  // does not count clears the flags too.
  for (size_t c = 0; c < currencies; ++c) {
    const size_t slot = office * currencies + c;
    bool buy = false, sell = false;
    for (const Crossing& m : step.Met) {
      if (m.Currency != state.Currencies[c]) continue;
      if (m.Of == Side::Buy && !state.MetBuy[slot]) step.Crossed.push_back(m);
      if (m.Of == Side::Sell && !state.MetSell[slot]) step.Crossed.push_back(m);
      (m.Of == Side::Buy ? buy : sell) = true;
    }
    state.MetBuy[slot] = buy;
    state.MetSell[slot] = sell;
  }
  return step;
}

}  // namespace ravo::rates
