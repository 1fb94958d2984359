/*
 * Reads exchange rates from offices' pages and judges them. ReadOffices runs ReadOffice for each
 * office, which fetches the page once and fills one Reading per currency; Assess then takes the
 * readings and adds per-unit rates, failure kinds, exchanged amounts and best marks. A failure is
 * kept as a value in its Reading, so the other currencies and offices still get their answers. An
 * Assessed points to its Reading, and a Reading to its OfficeFacts, so each must outlive what
 * points to it.
 */
#include "reading.h"

#include <algorithm>
#include <charconv>
#include <thread>

#include "ravo/fetching_data/fetchers.h"
#include "ravo/utilities/offices.h"

namespace ravo::rates {

std::vector<Reading> ReadOffice(const utilities::OfficeFacts& office, const std::string& url,
                                std::span<const std::string> currencies) {
  std::vector<Reading> readings(currencies.size());
  for (size_t i = 0; i < currencies.size(); ++i) {
    // Filled in before anything can fail, so a failed reading still says which office, address and
    // currency it was for.
    readings[i].Office = &office;
    readings[i].Url = url;
    readings[i].Currency = currencies[i];
    readings[i].QuotedPer = QuotedPer(office);
  }
  // The deadline is released once, below both branches. A return added in between would skip that.
  const base::Deadline deadline = base::NewDeadline(office.Deadline);
  // An office left at its placeholder is not fetched: the failure says how to set its host.
  if (std::optional<base::Failure> noHost = utilities::NoHostFailure(url)) {
    for (Reading& r : readings) r.Rates.Error = noHost;
  } else {
    // The rates are matched to the currencies by position, so read.Rates must hold one result per
    // currency in the order asked.
    fetching_data::CurrenciesReading read =
        fetching_data::ReadRatesOf(office.Page, deadline, url, currencies);
    for (size_t i = 0; i < readings.size(); ++i) {
      Reading& r = readings[i];
      // These belong to the page, not to a row, so they are set before the row is checked and a
      // missing currency keeps them too.
      r.HttpStatus = read.HttpStatus;
      r.LeftThisMachine = read.LeftThisMachine;
      base::Result<fetching_data::RowRates>& row = read.Rates[i];
      if (!row.Ok()) {
        r.Rates.Error = std::move(row.Error);
        continue;
      }
      // A unit that is refused fails this currency alone; its QuotedPer stays at the office's own.
      base::Result<int> per = QuotedPerOf(office, r.Currency, row.Value.Unit);
      if (!per.Ok()) {
        r.Rates.Error = std::move(per.Error);
        continue;
      }
      r.QuotedPer = per.Value;
      r.Rates.Value = std::move(row.Value.Rates);
    }
  }
  base::ReleaseDeadline(deadline);
  // Taken once after the fetch, so all currencies from one page carry the same time.
  const auto now = std::chrono::system_clock::now();
  for (Reading& r : readings) r.FetchedAt = now;
  return readings;
}

std::vector<Reading> ReadOffices(std::span<const utilities::OfficeFacts* const> offices,
                                 const utilities::OfficeUrls& urls,
                                 std::span<const std::string> currencies) {
  std::vector<std::vector<Reading>> byOffice(offices.size());
  if (offices.size() == 1) {
    // One office is read on the calling thread, as there is nothing to run beside it. Url is a
    // pointer to a member, which picks this office's address out of urls.
    byOffice[0] = ReadOffice(*offices[0], urls.*offices[0]->Url, currencies);
  } else {
    std::vector<std::thread> threads;
    threads.reserve(offices.size());
    for (size_t i = 0; i < offices.size(); ++i) {
      // Each thread writes to its own slot of a vector sized beforehand, so no lock is needed. The
      // vector must not be resized, nor the captured references end, before the joins below.
      threads.emplace_back([&byOffice, &offices, &urls, currencies, i] {
        byOffice[i] = ReadOffice(*offices[i], urls.*offices[i]->Url, currencies);
      });
    }
    for (std::thread& t : threads) t.join();
  }
  std::vector<Reading> readings;
  readings.reserve(offices.size() * currencies.size());
  // Turns the order from by office to by currency: offices A and B with EUR and USD give A EUR, B
  // EUR, A USD, B USD.
  for (size_t c = 0; c < currencies.size(); ++c)
    for (std::vector<Reading>& office : byOffice) readings.push_back(std::move(office[c]));
  return readings;
}

int QuotedPer(const utilities::OfficeFacts& office) {
  return office.QuotedPer100 ? 100 : 1;
}

base::Result<int> QuotedPerOf(const utilities::OfficeFacts& office, std::string_view currency,
                              std::string_view unit) {
  if (unit.empty()) return {QuotedPer(office), std::nullopt};
  long long units = 0;
  const auto [end, ec] = std::from_chars(unit.data(), unit.data() + unit.size(), units);
  // The whole text must be the number: "100" passes, "100 " stops short of the end, "50" is no
  // power of ten, and an overflow sets ec. IsQuotedPer also caps the value, so it fits the int
  // below.
  if (ec == std::errc() && end == unit.data() + unit.size() && unit.front() != '-' &&
      IsQuotedPer(units))
    return {static_cast<int>(units), std::nullopt};
  return {0, base::NewFailure(base::FailureKind::Parse,
                              "the page quotes " + std::string(currency) + " per \"" +
                                  std::string(unit) +
                                  "\" units; ravo-rates reads only rates quoted per 1, 10, 100 "
                                  "and so on up to " +
                                  std::to_string(kMaxQuotedPer) + " units")};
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

ErrorKind ErrorKindOf(const base::Failure& failure) {
  switch (failure.Kind) {
    case base::FailureKind::Parse:
      return ErrorKind::Parse;
    case base::FailureKind::NotFound:
      return ErrorKind::NotFound;
    case base::FailureKind::Fetch:
    case base::FailureKind::Other:
      break;
  }
  return ErrorKind::Fetch;
}

bool IsErrorStatus(int httpStatus) {
  // 204 is no error, while 304 and 404 are.
  return httpStatus != 0 && (httpStatus < 200 || httpStatus > 299);
}

std::optional<PerUnit> PerUnitOf(const utilities::ExchangeRates& rates, int quotedPer) {
  const std::optional<Decimal> buy = RatePerUnit(rates.BuyRate, quotedPer);
  const std::optional<Decimal> sell = RatePerUnit(rates.SellRate, quotedPer);
  // One side that is no rate drops both: "4.25" with "0.00" gives nothing.
  if (!buy || !sell) return std::nullopt;
  return PerUnit{*buy, *sell, TextOf(*buy, kLeastDecimals), TextOf(*sell, kLeastDecimals)};
}

std::vector<Assessed> Assess(std::span<const Reading> readings,
                             const std::optional<Amount>& amount) {
  std::vector<Assessed> out;
  out.reserve(readings.size());
  for (const Reading& r : readings) {
    Assessed a;
    a.Of = &r;
    if (r.Rates.Ok())
      a.Rates = PerUnitOf(r.Rates.Value, r.QuotedPer);
    else
      a.Error = ErrorKindOf(*r.Rates.Error);
    if (amount && a.Rates) a.Exchanged = ExchangeOf(*amount, a.Rates->Buy, a.Rates->Sell);
    out.push_back(std::move(a));
  }
  // Each currency's offices compared among themselves, when there are two or more.
  for (Assessed& a : out) {
    const std::string& currency = a.Of->Currency;
    // Failed readings are counted as offices too, so when one of two offices fails, the other is
    // marked best on both sides.
    size_t offices = 0;
    std::optional<Decimal> bestBuy, bestSell;
    for (const Assessed& b : out) {
      if (b.Of->Currency != currency) continue;
      ++offices;
      if (!b.Counts()) continue;
      // The first of equal rates is kept; ties get their marks from the equality tests below.
      if (!bestBuy || b.Rates->Buy > *bestBuy) bestBuy = b.Rates->Buy;
      if (!bestSell || b.Rates->Sell < *bestSell) bestSell = b.Rates->Sell;
    }
    // A reading that counts has itself been through the loop above, so bestBuy and bestSell hold
    // values when they are followed below.
    if (offices < 2 || !a.Counts()) continue;
    a.BestBuy = a.Rates->Buy == *bestBuy;
    a.BestSell = a.Rates->Sell == *bestSell;
  }
  return out;
}

}  // namespace ravo::rates
