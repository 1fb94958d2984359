// httpClient: the one HTTP client of the process, shared by the three office readers.
//
// All transfers go through one libcurl multi handle that a thread of its own drives, so the
// connection pool is touched by that thread alone; a reader hands over its request and blocks
// until the exchange has ended. The client is made on first use and lives until the process exits.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/deadline.h"
#include "base/failure.h"

namespace ravo::fetching_data {

// The client's own limit on one exchange: connecting, TLS, redirects, headers and body.
inline constexpr base::Clock::duration kExchangeLimit = std::chrono::seconds(10);

// A body longer than this is not read on; the exchange fails instead.
inline constexpr size_t kMaxBodyBytes = size_t{16} << 20;

// How one GET ended.
struct HttpOutcome {
  // The final response's headers arrived (redirects are not final). When they did, a failure
  // happened while the body was being read; when they did not, no response came back at all.
  bool GotHeaders = false;
  std::string Body;  // the whole body, exactly as sent, when there is no failure
  // Text `Get "URL": reason`, URL being the request that failed (the last redirect target).
  std::optional<base::Failure> Error;
};

// Checks that `url` parses as a URL. The failure's text is `parse "URL": reason`.
std::optional<base::Failure> CheckUrl(std::string_view url);

// Sends one GET for `url` and reads the whole body. The exchange is abandoned at `until` or when
// `deadline` is released, whichever comes first. Safe to call from any number of threads.
HttpOutcome HttpGet(std::string_view url, const base::Deadline& deadline,
                    base::Clock::time_point until);

// Quotes a URL for a failure text: double quotes around it, with quotes, backslashes and control
// bytes escaped, since a redirect target comes from the server.
std::string QuoteUrl(std::string_view url);

}  // namespace ravo::fetching_data
