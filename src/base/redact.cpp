#include "base/redact.h"

#include <algorithm>

namespace base {

std::string RedactedUrl(std::string_view url) {
  size_t from = 0;
  const size_t colon = url.find(':');
  if (colon != std::string_view::npos && url.substr(colon + 1).starts_with('/'))
    from = std::min(url.find_first_not_of('/', colon + 1), url.size());
  const std::string_view authority = url.substr(from, url.find_first_of("/?#", from) - from);
  const size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  const size_t password = authority.substr(0, at).find(':');
  if (password == std::string_view::npos) return std::string(url);
  std::string out(url.substr(0, from + password + 1));
  out.append("***").append(url.substr(from + at));
  return out;
}

}  // namespace base
