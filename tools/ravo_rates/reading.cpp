/*
 * Fetches rates from the offices' pages and turns the quoted texts into numbers that can be
 * compared. ReadOffice makes one Reading, holding either rates or a failure, and ReadOffices runs
 * it once per office. Assess then takes the finished readings together, gets numbers from
 * PerUnitOf or a failure's kind from ErrorKindOf, and marks the best. Its results point into the
 * readings, which point at the office facts, so both must outlive them and stay where they are.
 */
#include "reading.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <thread>

#include "ravo/fetching_data/fetchers.h"
#include "ravo/utilities/offices.h"

namespace ravo::rates {
namespace {

// The part of a failure format before its placeholder ("%w" or "%s") and the part after it.
std::pair<std::string_view, std::string_view> AroundPlaceholder(std::string_view format) {
  const size_t at = format.find('%');
  // A format with no placeholder, or with a lone '%' at its end, counts as all prefix and an empty
  // tail.
  if (at == std::string_view::npos || at + 2 > format.size()) return {format, {}};
  return {format.substr(0, at), format.substr(at + 2)};
}

// `text` with its decimal point moved two places to the left, for ParseDecimal: "426.37" becomes
// "426.37e-2", "4.2637e2" becomes "4.2637e0". None when the exponent is beyond a long long.
std::optional<std::string> HundredthOf(std::string_view text) {
  const size_t e = text.find_first_of("eE");
  if (e == std::string_view::npos) return std::string(text) + "e-2";
  std::string_view digits = text.substr(e + 1);
  // from_chars takes a minus sign but no plus, so "4.2e+2" would fail without this.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long long exponent = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
  // The exponent must be used up to its last character, and the lower bound keeps `exponent - 2`
  // from overflowing.
  if (ec != std::errc() || end != digits.data() + digits.size() ||
      exponent < std::numeric_limits<long long>::min() + 2)
    return std::nullopt;
  return std::string(text.substr(0, e)) + "e" + std::to_string(exponent - 2);
}

}  // namespace

Reading ReadOffice(const utilities::OfficeFacts& office, std::string url, std::string currency) {
  Reading r;
  r.Office = &office;
  r.Url = std::move(url);
  r.Currency = std::move(currency);
  // Made here, on the thread that reads, so an office's time starts with its own reading.
  const base::Deadline deadline = base::NewDeadline(office.Deadline);
  // An office left at its placeholder is not fetched: the failure says how to set its host.
  if (std::optional<base::Failure> noHost = utilities::NoHostFailure(r.Url))
    r.Rates.Error = std::move(noHost);
  else
    r.Rates = fetching_data::FetchRates(office.Page, deadline, r.Url, r.Currency);
  base::ReleaseDeadline(deadline);
  r.FetchedAt = std::chrono::system_clock::now();
  return r;
}

std::vector<Reading> ReadOffices(std::span<const utilities::OfficeFacts* const> offices,
                                 const utilities::OfficeUrls& urls, const std::string& currency) {
  // Full size from the start: each thread assigns only its own element, so no lock is needed and
  // nothing moves.
  std::vector<Reading> readings(offices.size());
  if (offices.size() == 1) {
    readings[0] = ReadOffice(*offices[0], urls.*offices[0]->Url, currency);
    return readings;
  }
  std::vector<std::thread> threads;
  threads.reserve(offices.size());
  for (size_t i = 0; i < offices.size(); ++i) {
    threads.emplace_back([&readings, &offices, &urls, &currency, i] {
      readings[i] = ReadOffice(*offices[i], urls.*offices[i]->Url, currency);
    });
  }
  // The threads hold references to this function's locals and parameters, so all must end before
  // it returns; the slowest office sets the total time.
  for (std::thread& t : threads) t.join();
  return readings;
}

int QuotedPer(const utilities::OfficeFacts& office) {
  return office.QuotedPer100 ? 100 : 1;
}

std::string_view NameOf(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Fetch:
      return "fetch";
    case ErrorKind::Parse:
      return "parse";
    case ErrorKind::NotFound:
      return "notFound";
  }
  return "fetch";
}

ErrorKind ErrorKindOf(const utilities::PageRules& page, const base::Failure& failure) {
  const std::string_view text = failure.Text;
  // The fetch and parse formats wrap a cause; the not-found one names the currency.
  if (failure.Cause) {
    // Only the text before the placeholder is compared, as the cause's text follows it.
    if (text.starts_with(AroundPlaceholder(page.Formats.Parse).first)) return ErrorKind::Parse;
    return ErrorKind::Fetch;
  }
  const auto [before, after] = AroundPlaceholder(page.Formats.NotFound);
  // The length check stops prefix and tail from sharing characters: "ab" and "bc" would otherwise
  // both match "abc".
  if (text.size() >= before.size() + after.size() && text.starts_with(before) &&
      text.ends_with(after))
    return ErrorKind::NotFound;
  // An address that could not even be parsed: no page was fetched.
  return ErrorKind::Fetch;
}

std::optional<double> PerUnitValue(std::string_view quoted, bool quotedPer100) {
  std::string text(quoted);
  const size_t comma = text.find(',');
  if (comma != std::string::npos) text[comma] = '.';
  if (!quotedPer100) return utilities::ParseDecimal(text);
  // Parsed unshifted first, so that a text that is no number is refused before an exponent is put
  // on it.
  const std::optional<double> whole = utilities::ParseDecimal(text);
  if (!whole) return std::nullopt;
  if (const std::optional<std::string> shifted = HundredthOf(text))
    if (const std::optional<double> exact = utilities::ParseDecimal(*shifted)) return exact;
  // Reached only when the shifted text could not be made or parsed; this division may round once
  // more.
  return *whole / 100;
}

std::optional<PerUnit> PerUnitOf(const utilities::ExchangeRates& rates, bool quotedPer100) {
  base::Result<utilities::PerUnitRates> texts = utilities::PerUnitRatesOf(rates, quotedPer100);
  if (!texts.Ok()) return std::nullopt;
  const std::optional<double> buy = PerUnitValue(rates.BuyRate, quotedPer100);
  const std::optional<double> sell = PerUnitValue(rates.SellRate, quotedPer100);
  if (!buy || !sell) return std::nullopt;
  return PerUnit{std::move(texts.Value), *buy, *sell};
}

std::vector<Assessed> Assess(std::span<const Reading> readings) {
  std::vector<Assessed> out;
  out.reserve(readings.size());
  std::optional<double> bestBuy, bestSell;
  for (const Reading& r : readings) {
    Assessed a;
    a.Of = &r;
    if (r.Rates.Ok())
      a.Rates = PerUnitOf(r.Rates.Value, r.Office->QuotedPer100);
    else
      a.Error = ErrorKindOf(r.Office->Page, *r.Rates.Error);
    if (a.Rates) {
      // value_or starts the comparison with the reading's own rate: buys of 4.260 and 4.255 leave
      // 4.260, sells of 4.310 and 4.305 leave 4.305.
      bestBuy = std::max(bestBuy.value_or(a.Rates->Buy), a.Rates->Buy);
      bestSell = std::min(bestSell.value_or(a.Rates->Sell), a.Rates->Sell);
    }
    out.push_back(std::move(a));
  }
  // A second pass, since the best is known only after the last reading. Comparing doubles with ==
  // works because max and min return one of their inputs unchanged.
  for (Assessed& a : out) {
    if (!a.Rates) continue;
    a.BestBuy = a.Rates->Buy == *bestBuy;
    a.BestSell = a.Rates->Sell == *bestSell;
  }
  return out;
}

}  // namespace ravo::rates
