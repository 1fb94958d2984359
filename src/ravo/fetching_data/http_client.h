// httpClient: the one HTTP client of the process, shared by the office readers.
//
// All transfers go through one libcurl multi handle that a thread of its own drives, so the
// connection pool is touched by that thread alone; a reader hands over its request and blocks
// until the exchange has ended. The client is made on first use and lives until the process exits.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/deadline.h"
#include "base/failure.h"
#include "ravo/fetching_data/urls.h"

namespace ravo::fetching_data {

// The client's own limit on one exchange: connecting, TLS, redirects, headers and body.
inline constexpr base::Clock::duration kExchangeLimit = std::chrono::seconds(10);

// A body longer than this is not read on; the exchange fails instead. A whole number of MiB,
// the unit in which the failure text names it.
inline constexpr size_t kMaxBodyBytes = size_t{16} << 20;

// The final response to a GET (redirects are not final). When the exchange fails, the headers
// tell the two failures apart: without them no response came back; with them the response came
// and only its body could not be read. Failure texts read `Get "URL": reason`, URL being the
// request that failed with its password hidden.
struct HttpResponse {
  std::string Body;             // the whole body, exactly as sent
  bool HeadersArrived = false;  // the final response's header block came in whole
  int Status = 0;               // the final response's status code; 0 when none came
  // Some request of the exchange went out on a connection to an address that is not loopback
  // (address_class.h): whatever the host's name, the exchange did not stay on this machine.
  bool LeftThisMachine = false;
};

// Sends one GET for `url` and reads the whole body of the final response. Fails without the
// headers when no final response came back (name lookup, connection, TLS, a limit running out,
// the redirect limit, any hop of a redirect chain, a header block cut short, a body whose length
// cannot be known, a response whose framing does not say it is whole: an HTTP/2 stream reset
// before its end, a body delimited by a TLS connection's close without close_notify); a host
// under the reserved .invalid domain is refused on every hop without a lookup. Redirects never
// lower the guard: none from https to http, none that carries a user name or password to another
// origin, none from an address of one class to a loopback, link-local or private one of another
// (address_class.h). Fails with the headers when the body could not be read to its end
// (connection lost, a limit running out, a body longer than kMaxBodyBytes). The exchange is
// abandoned at `until` or when `deadline` is released, whichever comes first, from inside the
// transfer whatever arrives; a connection that brings in megabytes without any of a response is
// given up earlier. Safe to call from any number of threads.
base::Result<HttpResponse> HttpGet(std::string_view url, const base::Deadline& deadline,
                                   base::Clock::time_point until);
// The same for a URL that ParseUrl parsed: it is not parsed again.
base::Result<HttpResponse> HttpGet(ParsedUrl url, const base::Deadline& deadline,
                                   base::Clock::time_point until);

// Certificate authorities to trust besides the system's, in place of the file that
// SSL_CERT_FILE names: the bytes of a PEM file that the caller read and checked (RAVO_CA_FILE's,
// with the settings). Call it before the first request. The client hands libcurl bytes, never
// a path (libcurl would open it again at every handshake, when it may have become a pipe that
// never answers): without these, it reads SSL_CERT_FILE's file once, at the first request, and
// one that is then no regular file, cannot be read or is larger than kMaxRootsBytes fails every
// https request at once, saying so.
void SetExtraRoots(std::string pem);

// The largest file of extra certificate authorities that the client reads.
inline constexpr size_t kMaxRootsBytes = size_t{4} << 20;

}  // namespace ravo::fetching_data
