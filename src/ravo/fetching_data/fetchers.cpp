#include "ravo/fetching_data/fetchers.h"

#include <algorithm>
#include <utility>

#include "base/clock.h"
#include "ravo/fetching_data/http_client.h"
#include "ravo/fetching_data/pages.h"

namespace ravo::fetching_data {
namespace {

using Rates = base::Result<utilities::ExchangeRates>;

Rates Failed(base::Failure failure) {
  return Rates{{}, std::move(failure)};
}

// The frame every reader runs: build the request, send it, read the body, then let the office's
// page reader find the currency. The exchange and the parse share one time bound: the caller's
// deadline or the client's own limit from the moment the request is sent, whichever is first.
Rates FetchRates(Office office, const base::Deadline& deadline, std::string_view url,
                 std::string_view currency) {
  base::Result<void> request = CheckUrl(url);
  if (!request.Ok()) return Failed(std::move(*request.Error));

  const base::Clock::time_point until = std::min(deadline.At, base::Clock::now() + kExchangeLimit);
  base::Result<HttpResponse> response = HttpGet(url, deadline, until);
  const ReaderFormats& formats = FormatsOf(office);
  if (!response.Ok()) {
    const std::string_view format = response.Value.HeadersArrived ? formats.Parse : formats.Fetch;
    return Failed(base::WrapFailure(format, std::move(*response.Error)));
  }
  return ReadRatePage(office, std::move(response.Value.Body), until, currency);
}

}  // namespace

Rates FetchRatesC1(const base::Deadline& deadline, std::string_view url,
                   std::string_view currency) {
  return FetchRates(Office::Tadek, deadline, url, currency);
}

Rates FetchRatesC2(const base::Deadline& deadline, std::string_view url,
                   std::string_view currency) {
  return FetchRates(Office::Kwadrat, deadline, url, currency);
}

Rates FetchRatesC3(const base::Deadline& deadline, std::string_view url,
                   std::string_view currency) {
  return FetchRates(Office::Supersam, deadline, url, currency);
}

}  // namespace ravo::fetching_data
