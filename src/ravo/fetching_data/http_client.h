// httpClient: the one HTTP client of the process, shared by the three office readers.
//
// All transfers go through one libcurl multi handle that a thread of its own drives, so the
// connection pool is touched by that thread alone; a reader hands over its request and blocks
// until the exchange has ended. The client is made on first use and lives until the process exits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/deadline.h"
#include "base/failure.h"

namespace ravo::fetching_data {

// The client's own limit on one exchange: connecting, TLS, redirects, headers and body.
inline constexpr base::Clock::duration kExchangeLimit = std::chrono::seconds(10);

// A body longer than this is not read on; the exchange fails instead.
inline constexpr size_t kMaxBodyBytes = size_t{16} << 20;

// The final response to a GET (redirects are not final): its body, or the failure that broke
// off reading it. Failure texts read `Get "URL": reason`, URL being the request that failed
// with its password hidden.
struct HttpResponse {
  base::Result<std::string> Body;  // the whole body, exactly as sent
};

// Checks that `url` parses as a URL. The failure's text is `parse "URL": reason`, the URL's
// password hidden.
base::Result<void> CheckUrl(std::string_view url);

// Sends one GET for `url` and reads the whole body of the final response. Fails when no final
// response came back (name lookup, connection, TLS, a limit running out, the redirect limit, any
// hop of a redirect chain, a header block cut short, a body whose length cannot be known); a
// host under the reserved .invalid domain is refused on every hop without a lookup. The
// exchange is abandoned at `until` or when `deadline` is released, whichever comes first. Safe
// to call from any number of threads.
base::Result<HttpResponse> HttpGet(std::string_view url, const base::Deadline& deadline,
                                   base::Clock::time_point until);

// Quotes a URL for a failure text: its password hidden (RedactedUrl), double quotes around it,
// with quotes, backslashes and control bytes escaped, since a redirect target comes from the
// server. Every URL in the client's failure texts passes through here.
std::string QuoteUrl(std::string_view url);

// The URL with the password of its userinfo replaced by "***" ("http://user:***@host/"), for
// any text that shows a URL; a text with no password comes back unchanged. Works on any text,
// also one that does not parse as a URL.
std::string RedactedUrl(std::string_view url);

}  // namespace ravo::fetching_data
