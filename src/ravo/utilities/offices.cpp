#include "ravo/utilities/offices.h"

#include <algorithm>
#include <cstdlib>

#include "ravo/utilities/settings_file.h"

namespace ravo::utilities {

namespace {

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A DNS name (letters, digits and hyphens in dot-separated labels of 1 to 63 characters, no
// label starting or ending with a hyphen) or a dotted IPv4 address, which has the same shape.
bool ValidName(std::string_view h) {
  if (h.empty() || h.size() > 253) return false;
  if (h.back() == '.') h.remove_suffix(1);  // a fully qualified name may end with a dot
  size_t start = 0;
  while (start <= h.size()) {
    const size_t dot = std::min(h.find('.', start), h.size());
    const std::string_view label = h.substr(start, dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label)
      if (!IsAlnum(c) && c != '-') return false;
    start = dot + 1;
  }
  return true;
}

bool ValidIPv6(std::string_view h) {
  if (h.size() < 2) return false;
  int colons = 0;
  for (char c : h)
    if (c == ':')
      ++colons;
    else if (!IsHex(c) && c != '.')
      return false;
  return colons >= 2;
}

bool ValidPort(std::string_view p) {
  if (p.empty() || p.size() > 5) return false;
  int v = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return v >= 1 && v <= 65535;
}

}  // namespace

bool ValidHostPort(std::string_view host) {
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos || !ValidIPv6(host.substr(1, close - 1))) return false;
    const std::string_view rest = host.substr(close + 1);
    return rest.empty() || (rest.front() == ':' && ValidPort(rest.substr(1)));
  }
  const size_t colon = host.find(':');
  if (colon == std::string_view::npos) return ValidName(host);
  return ValidName(host.substr(0, colon)) && ValidPort(host.substr(colon + 1));
}

std::string BadHostText(std::string_view setting, std::string_view host) {
  std::string text(setting);
  text.append(": \"").append(host).append("\" is not a host name or address with an optional port");
  return text;
}

base::Result<OfficeUrls> BuildOfficeUrls(const std::function<const char*(const char*)>& lookup) {
  OfficeUrls urls;
  for (const OfficeFacts& o : kOffices) {
    const std::string setting(o.HostSetting);
    const char* value = lookup(setting.c_str());
    const std::string host = (value && *value) ? value : std::string(o.DefaultHost);
    if (!ValidHostPort(host)) return {{}, base::NewFailure(BadHostText(setting, host))};
    urls.*o.Url = std::string(o.Scheme) + "://" + host + std::string(o.Path);
  }
  return {std::move(urls), std::nullopt};
}

base::Result<OfficeUrls> LoadOfficeSettings(
    const std::function<const char*(const char*)>& environment) {
  FileSettings file;
  if (const std::optional<std::string> path = SettingsFilePath(environment)) {
    base::Result<std::optional<std::string>> text = ReadSettingsFile(*path);
    if (!text.Ok()) return {{}, std::move(text.Error)};
    if (text.Value) {
      base::Result<FileSettings> parsed = ParseSettingsFile(*text.Value, *path);
      if (!parsed.Ok()) return {{}, std::move(parsed.Error)};
      file = std::move(parsed.Value);
    }
  }
  return BuildOfficeUrls([&](const char* name) -> const char* {
    const char* value = environment(name);
    if (value && *value) return value;
    const auto found = file.find(name);
    return found == file.end() ? nullptr : found->second.c_str();
  });
}

const base::Result<OfficeUrls>& OfficeSettings() {
  static const base::Result<OfficeUrls> settings =
      LoadOfficeSettings([](const char* name) { return std::getenv(name); });
  return settings;
}

const OfficeUrls& Offices() {
  return OfficeSettings().Value;
}

}  // namespace ravo::utilities
