// The URLs of the client's requests: parsed once, by libcurl's parser, for all that a request
// needs of them (the check, the refusal of a reserved host, the origin that names its
// connections, libcurl itself, which is handed the parse), and quoted for failure texts.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/failure.h"

struct Curl_URL;  // libcurl's parsed URL (CURLU)

namespace ravo::fetching_data {

struct FreeUrlParts {
  void operator()(Curl_URL* parts) const;
};
using UrlParts = std::unique_ptr<Curl_URL, FreeUrlParts>;

// A URL parsed once for all that its request needs of it. Made by ParseUrl and given up to
// HttpGet.
struct ParsedUrl {
  std::string Text;  // as the caller gave it
  UrlParts Parts;
};

// Parses `url` for a request. The failure's text is `parse "URL": reason`, the URL's password
// hidden.
base::Result<ParsedUrl> ParseUrl(std::string_view url);

// Checks that `url` parses as a URL, as ParseUrl does.
base::Result<void> CheckUrl(std::string_view url);

// Quotes a URL for a failure text: its password hidden (base::RedactedUrl), cut to
// base::kShownTextBytes with an ellipsis (base::Clipped), double quotes around it, with quotes,
// backslashes and control bytes escaped, since a redirect target comes from the server. Every
// URL in the client's failure texts passes through here.
std::string QuoteUrl(std::string_view url);

// A failure text of the client: `Get "URL": reason`.
std::string FailureText(std::string_view url, std::string_view reason);

// `url` parsed as libcurl would parse it for a request, or none when it does not parse (with
// libcurl's code in `why`; OK when libcurl could not be loaded and nothing was judged).
UrlParts PartsOf(std::string_view url, int* why = nullptr);

// The scheme, host and port of a URL ("https|host|443|"), which name the connections that may
// serve it; empty for a URL that does not parse.
std::string OriginOf(Curl_URL* parts);

// True when the URL names a user name or a password.
bool HasUserinfo(Curl_URL* parts);

// Names under the reserved .invalid domain never resolve (RFC 6761), so they are refused without
// asking a resolver, on the first request and on every redirect: the program's placeholder
// office hosts are such names. A URL that does not parse names no host.
bool ReservedInvalidHost(Curl_URL* parts);
inline constexpr std::string_view kReservedRefusal =
    "Could not resolve host: the reserved .invalid domain never resolves";

}  // namespace ravo::fetching_data
