#include "ravo/fetching_data/urls.h"

#include <curl/curl.h>

#include <cstdio>

#include "base/ascii.h"
#include "base/clip.h"
#include "base/redact.h"
#include "ravo/fetching_data/curl_functions.h"

namespace ravo::fetching_data {
namespace {

// A part of a parsed URL, or the empty text when it has none.
std::string PartOf(CURLU* parts, CURLUPart part, unsigned flags = 0) {
  std::string text;
  char* value = nullptr;
  if (Curl().UrlGet(parts, part, &value, flags) == CURLUE_OK) {
    text = value;
    Curl().Free(value);
  }
  return text;
}

}  // namespace

void FreeUrlParts::operator()(Curl_URL* parts) const {
  Curl().UrlCleanup(parts);
}

UrlParts PartsOf(std::string_view url, int* why) {
  UrlParts parts(Curl().Url());
  // Without libcurl's URL parser (libcurl could not be loaded) nothing is judged here: the
  // request goes on unparsed and fails when it is sent, saying why.
  if (!parts) {
    if (why) *why = CURLUE_OK;
    return parts;
  }
  const CURLUcode rc = Curl().UrlSet(parts.get(), CURLUPART_URL, std::string(url).c_str(), 0);
  if (why) *why = rc;
  if (rc != CURLUE_OK) parts.reset();
  return parts;
}

std::string OriginOf(CURLU* parts) {
  std::string origin;
  if (!parts) return origin;
  for (auto [part, flags] : {std::pair{CURLUPART_SCHEME, 0u}, std::pair{CURLUPART_HOST, 0u},
                             std::pair{CURLUPART_PORT, unsigned(CURLU_DEFAULT_PORT)}}) {
    char* value = nullptr;
    if (Curl().UrlGet(parts, part, &value, flags) == CURLUE_OK) {
      origin.append(value).append("|");
      Curl().Free(value);
    }
  }
  return origin;
}

bool HasUserinfo(CURLU* parts) {
  return parts != nullptr &&
         (!PartOf(parts, CURLUPART_USER).empty() || !PartOf(parts, CURLUPART_PASSWORD).empty());
}

bool ReservedInvalidHost(CURLU* parts) {
  if (!parts) return false;
  std::string host = base::AsciiLowered(PartOf(parts, CURLUPART_HOST));
  if (!host.empty() && host.back() == '.') host.pop_back();
  constexpr std::string_view kInvalid = ".invalid";
  return host == "invalid" || (host.size() > kInvalid.size() && host.ends_with(kInvalid));
}

std::string QuoteUrl(std::string_view url) {
  std::string out = "\"";
  // A URL from a server can be of any length: a redirect target of 99 KB made a failure line
  // that the window took 100 ms to lay out on every frame.
  for (const unsigned char ch : base::Clipped(base::RedactedUrl(url))) {
    if (ch == '"' || ch == '\\') {
      out.push_back('\\');
      out.push_back(char(ch));
    } else if (ch < 0x20 || ch == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", ch);
      out.append(hex);
    } else {
      out.push_back(char(ch));
    }
  }
  out.push_back('"');
  return out;
}

std::string FailureText(std::string_view url, std::string_view reason) {
  std::string text = "Get ";
  text.append(QuoteUrl(url)).append(": ").append(reason);
  return text;
}

base::Result<ParsedUrl> ParseUrl(std::string_view url) {
  int rc = CURLUE_OK;
  ParsedUrl parsed{std::string(url), PartsOf(url, &rc)};
  if (rc == CURLUE_OK) return {std::move(parsed), std::nullopt};
  std::string text = "parse ";
  text.append(QuoteUrl(url)).append(": ").append(Curl().UrlStrerror(CURLUcode(rc)));
  return {{}, base::NewFailure(base::FailureKind::Fetch, std::move(text))};
}

base::Result<void> CheckUrl(std::string_view url) {
  base::Result<ParsedUrl> parsed = ParseUrl(url);
  return {std::move(parsed.Error)};
}

}  // namespace ravo::fetching_data
