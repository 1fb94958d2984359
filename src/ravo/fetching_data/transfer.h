// One GET through the client, and the rules that it is read by: what its easy handle is set to,
// when a response is whole (its framing), when its time is up (the deadline, kept inside the
// transfer whatever arrives, and a bound on bytes without any of a response), which redirects
// are followed, and what its outcome is. The client thread (http_client.cpp) runs transfers on
// its multi handle and calls these; nothing here knows of the thread.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/failure.h"
#include "ravo/fetching_data/address_class.h"
#include "ravo/fetching_data/connection_pool.h"
#include "ravo/fetching_data/http_client.h"
#include "ravo/fetching_data/urls.h"

namespace ravo::fetching_data {

// A chain may make ten requests; a redirect that would need an eleventh fails the exchange.
inline constexpr int kMaxRequests = 10;

// One GET, from the caller's hand-over to the outcome. Between the two the client thread alone
// touches it; the hand-over and the outcome pass through the client's mutex and `Mu`.
struct Transfer {
  std::string Url;  // the current request's: the caller's, then each redirect target's
  // Its parse, which libcurl is handed; none when it does not parse, and libcurl is handed the
  // text to fail on with its own reason.
  UrlParts Parts;
  std::string Origin;              // the current request's scheme, host and port
  base::Clock::time_point Until;   // the end of the whole exchange, redirects included
  int Requests = 1;                // requests made so far in the chain
  int Connection = -1;             // socket of the current request's connection, when known
  ConnectionPool* Pool = nullptr;  // the client's, for the socket callbacks
  // The client's transfers in progress, among them those that share this one's connection.
  const std::vector<Transfer*>* Active = nullptr;
  // The kind of address that the current request went to, and the one before it in the chain
  // (redirects never lead from a public address to a loopback or private one). Unknown counts
  // as public: the stricter.
  AddressClass Address = AddressClass::Public;
  AddressClass PreviousAddress = AddressClass::Public;
  bool LeftThisMachine = false;  // some request went to an address that is not loopback
  CURL* Easy = nullptr;
  std::shared_ptr<std::atomic<bool>> Released;
  char ErrorText[CURL_ERROR_SIZE] = {};
  // What the header lines of the current response have told so far.
  bool HeadersEnded = false;          // its header block has ended with the blank line
  bool FinalHeaders = false;          // it is final and its headers are complete
  bool SawLocation = false;           // it has a Location header
  std::optional<std::string> Length;  // its Content-Length, in digits without leading zeros
  std::string Unframed;               // why the length of its body cannot be known, when it cannot
  bool Chunked = false;               // its body is sent in chunks
  bool Http1 = false;                 // it came over HTTP/1.x
  bool EndsAtClose = false;           // its body has no framing but the connection's close
  bool CloseNotify = false;           // the TLS peer closed with close_notify
  bool StreamReset = false;           // the server reset its HTTP/2 stream before its end
  bool TooLarge = false;
  std::string Body;
  size_t QuietBytes = 0;  // TLS bytes in since the last byte of a response on the connection
  // Why the client ended the transfer from inside it (the deadline, a flood without page bytes,
  // a redirect hop refused at connect time), or empty.
  std::string Stop;
  std::string RefusedAddress;  // why the last address tried could not be used, or empty
  std::mutex Mu;
  std::condition_variable Done;
  bool Finished = false;
  base::Result<HttpResponse> Outcome;
};

// Why a request to `parts` may not go out: it is https, and the extra trusted roots that every
// request is handed (SetExtraRoots, SSL_CERT_FILE), read at the first request, could not be
// read. Empty when it may go. Asked of the first request and of every redirect's target.
std::string RootsRefusal(Curl_URL* parts);

// A new easy handle for `t`, with the client's settings and `t`'s callbacks; none when libcurl
// cannot make one.
CURL* NewEasy(Transfer* t);

// Points the transfer at its current request's URL. libcurl is handed the parse, and then takes
// the text from it (no text is set, so none of an earlier request stays behind); a URL that does
// not parse goes to libcurl as text, to fail there with libcurl's own reason.
void AimAt(Transfer* t, std::string url, UrlParts parts);

// The outcome of a transfer that ended with libcurl's `code`; `reason` overrides libcurl's when
// the client itself ended the transfer. A success only for CURLE_OK without a reason.
base::Result<HttpResponse> OutcomeOf(Transfer& t, CURLcode code, std::string_view reason);

// What follows a response that libcurl has read to its end: the end of the exchange, with
// libcurl's code and the client's reason (none for a whole final response), or a redirect to
// follow, to `Url`.
struct NextStep {
  bool Follow = false;
  CURLcode Code = CURLE_OK;
  std::string Reason;
  std::string Url;
  UrlParts Parts;
};
NextStep AfterResponse(Transfer& t);

// Starts the next request of the chain, to `url`, with what is known of the last one cleared.
void StartNextHop(Transfer& t, std::string url, UrlParts parts);

}  // namespace ravo::fetching_data
