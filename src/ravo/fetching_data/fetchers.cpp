#include "ravo/fetching_data/fetchers.h"

#include <algorithm>
#include <utility>

#include "base/clock.h"
#include "ravo/fetching_data/http_client.h"
#include "ravo/fetching_data/pages.h"

namespace ravo::fetching_data {
namespace {

using Rates = base::Result<utilities::ExchangeRates>;

// The rules of the office with this key, from the table.
const utilities::PageRules& PageOf(std::string_view key) {
  return utilities::OfficeByKey(key)->Page;
}

}  // namespace

// The frame every office's page goes through: build the request, send it, read the body, then
// find the currency by the office's rules. The exchange and the parse share one time bound: the
// caller's deadline or the client's own limit from the moment the request is sent, whichever is
// first.
CurrenciesReading ReadRatesOf(const utilities::PageRules& page, const base::Deadline& deadline,
                              std::string_view url, std::span<const std::string> currencies) {
  CurrenciesReading reading;
  auto everyone = [&](const base::Failure& failure) {
    reading.Rates = EveryCurrency(currencies.size(), failure);
    return reading;
  };
  // Parsed once, here, for the whole request.
  base::Result<ParsedUrl> request = ParseUrl(url);
  if (!request.Ok()) return everyone(*request.Error);

  const base::Clock::time_point until = std::min(deadline.At, base::Clock::now() + kExchangeLimit);
  base::Result<HttpResponse> response = HttpGet(std::move(request.Value), deadline, until);
  reading.HttpStatus = response.Value.Status;
  reading.LeftThisMachine = response.Value.LeftThisMachine;
  if (!response.Ok()) {
    // The text tells whether the headers came; the kind stays the cause's: the page did not
    // come whole.
    const std::string_view format =
        response.Value.HeadersArrived ? page.Formats.Parse : page.Formats.Fetch;
    return everyone(base::WrapFailure(format, std::move(*response.Error)));
  }
  reading.Rates = ReadRatePageFor(page, std::move(response.Value.Body), until, currencies);
  return reading;
}

RatesReading ReadRates(const utilities::PageRules& page, const base::Deadline& deadline,
                       std::string_view url, std::string_view currency) {
  const std::string one(currency);
  CurrenciesReading read = ReadRatesOf(page, deadline, url, {&one, 1});
  return {RatesOnly(std::move(read.Rates[0])), read.HttpStatus, read.LeftThisMachine};
}

Rates FetchRates(const utilities::PageRules& page, const base::Deadline& deadline,
                 std::string_view url, std::string_view currency) {
  return ReadRates(page, deadline, url, currency).Rates;
}

Rates FetchRatesC1(const base::Deadline& deadline, std::string_view url,
                   std::string_view currency) {
  return FetchRates(PageOf("tadek"), deadline, url, currency);
}

Rates FetchRatesC2(const base::Deadline& deadline, std::string_view url,
                   std::string_view currency) {
  return FetchRates(PageOf("kwadrat"), deadline, url, currency);
}

Rates FetchRatesC3(const base::Deadline& deadline, std::string_view url,
                   std::string_view currency) {
  return FetchRates(PageOf("supersam"), deadline, url, currency);
}

}  // namespace ravo::fetching_data
