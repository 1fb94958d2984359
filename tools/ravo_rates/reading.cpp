#include "reading.h"

#include <algorithm>
#include <thread>

#include "ravo/fetching_data/fetchers.h"
#include "ravo/utilities/offices.h"

namespace ravo::rates {

Reading ReadOffice(const utilities::OfficeFacts& office, std::string url, std::string currency) {
  Reading r;
  r.Office = &office;
  r.Url = std::move(url);
  r.Currency = std::move(currency);
  const base::Deadline deadline = base::NewDeadline(office.Deadline);
  // An office left at its placeholder is not fetched: the failure says how to set its host.
  if (std::optional<base::Failure> noHost = utilities::NoHostFailure(r.Url))
    r.Rates.Error = std::move(noHost);
  else {
    fetching_data::RatesReading read =
        fetching_data::ReadRates(office.Page, deadline, r.Url, r.Currency);
    r.Rates = std::move(read.Rates);
    r.HttpStatus = read.HttpStatus;
    r.LeftThisMachine = read.LeftThisMachine;
  }
  base::ReleaseDeadline(deadline);
  r.FetchedAt = std::chrono::system_clock::now();
  return r;
}

std::vector<Reading> ReadOffices(std::span<const utilities::OfficeFacts* const> offices,
                                 const utilities::OfficeUrls& urls, const std::string& currency) {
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
  return httpStatus != 0 && (httpStatus < 200 || httpStatus > 299);
}

std::optional<PerUnit> PerUnitOf(const utilities::ExchangeRates& rates, bool quotedPer100,
                                 bool withTexts) {
  const std::optional<double> buy = RatePerUnit(rates.BuyRate, quotedPer100);
  const std::optional<double> sell = RatePerUnit(rates.SellRate, quotedPer100);
  if (!buy || !sell) return std::nullopt;
  // Of the rates by the rule, the window shows all but a quotation per 100 units with a decimal
  // comma (rate_format.h): that one has no rates here either.
  if (quotedPer100 && (rates.BuyRate.find(',') != std::string::npos ||
                       rates.SellRate.find(',') != std::string::npos))
    return std::nullopt;
  PerUnit out{{}, *buy, *sell};
  if (!withTexts) return out;
  base::Result<utilities::PerUnitRates> texts = utilities::PerUnitRatesOf(rates, quotedPer100);
  if (!texts.Ok()) return std::nullopt;
  out.Texts = std::move(texts.Value);
  return out;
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
      a.Error = ErrorKindOf(*r.Rates.Error);
    a.ErrorStatus = IsErrorStatus(r.HttpStatus);
    if (a.Counts()) {
      bestBuy = std::max(bestBuy.value_or(a.Rates->Buy), a.Rates->Buy);
      bestSell = std::min(bestSell.value_or(a.Rates->Sell), a.Rates->Sell);
    }
    out.push_back(std::move(a));
  }
  for (Assessed& a : out) {
    if (!a.Counts()) continue;
    a.BestBuy = a.Rates->Buy == *bestBuy;
    a.BestSell = a.Rates->Sell == *bestSell;
  }
  return out;
}

}  // namespace ravo::rates
