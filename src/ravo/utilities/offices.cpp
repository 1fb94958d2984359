#include "ravo/utilities/offices.h"

#include <algorithm>
#include <cstdlib>

#include "base/redact.h"
#include "base/utf8.h"
#include "ravo/utilities/ca_file.h"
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
  // With `<=` a dot at the very end still opens an empty label: "a.." has lost one dot by now, and
  // the "a." that is left fails at start 2. For the last label find gives npos, which min turns
  // into the length, so start becomes length + 1 and the loop ends.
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

// At most five digits keep v at 99999 or below, so it cannot overflow before the range is checked.
// "65536" and "0" pass the length test and fail on the range.
bool ValidPort(std::string_view p) {
  if (p.empty() || p.size() > 5) return false;
  int v = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return v >= 1 && v <= 65535;
}

// Whether `host` would be a valid host[:port] but for letters beyond ASCII: well-formed UTF-8
// whose other code points are no controls, blanks, punctuation or formatting characters (which
// no name holds: U+0080 to U+00BF, U+2000 to U+206F, U+FEFF), each standing where a letter
// could.
bool InternationalName(std::string_view host) {
  std::string asAscii;
  bool beyond = false;
  for (size_t at = 0; at < host.size();) {
    const base::Utf8Step step = base::DecodeUtf8(host, at);
    at += step.Length;
    if (step.CodePoint < 0x80 && step.Valid) {
      asAscii.push_back(static_cast<char>(step.CodePoint));
      continue;
    }
    const char32_t c = step.CodePoint;
    if (!step.Valid || c < 0xC0 || (c >= 0x2000 && c <= 0x206F) || c == 0xFEFF) return false;
    beyond = true;
    asAscii.push_back('a');
  }
  return beyond && ValidHostPort(asAscii);
}

// What a setting's failure says: its name, its value as shown, what is wrong with it.
std::string SettingText(std::string_view name, std::string_view value, std::string_view wrong) {
  return std::string(name) + ": \"" + ShownSettingText(value) + "\" " + std::string(wrong);
}

}  // namespace

bool ValidHostPort(std::string_view host) {
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    // For "[::1]:8080" close is 4, the address is the three characters "::1" and the rest is
    // ":8080". Anything else after the bracket, even a lone ":", is refused.
    if (close == std::string_view::npos || !ValidIPv6(host.substr(1, close - 1))) return false;
    const std::string_view rest = host.substr(close + 1);
    return rest.empty() || (rest.front() == ':' && ValidPort(rest.substr(1)));
  }
  // Splits at the first colon, so an IPv6 address without brackets fails: "::1" leaves an empty
  // name.
  const size_t colon = host.find(':');
  if (colon == std::string_view::npos) return ValidName(host);
  return ValidName(host.substr(0, colon)) && ValidPort(host.substr(colon + 1));
}

std::string BadHostText(std::string_view setting, std::string_view host) {
  // Hidden before it is cut, so that no cut can leave a password without the '@' that marks it.
  std::string text(setting);
  text.append(": \"")
      .append(ShownSettingText(base::RedactedUrl(host)))
      .append("\" is not a host name or address with an optional port");
  // The settings take host names as DNS writes them: an international name goes in its ASCII
  // form, which the user's registrar or a converter gives.
  if (InternationalName(host))
    text.append(
        "; write an international name in its ASCII form, punycode (each label with letters "
        "beyond ASCII as \"xn--...\")");
  return text;
}

std::optional<std::string> BadSettingText(std::string_view name, std::string_view value) {
  if (name == kCaFileSetting) {
    const std::optional<std::string> problem = CaFileProblem(std::string(value));
    if (!problem) return std::nullopt;
    return SettingText(name, value, *problem);
  }
  if (name == kRecordSetting) {
    // Codes of letters, with commas between them.
    bool ok = !value.empty() && value.front() != ',' && value.back() != ',' &&
              value.find(",,") == std::string_view::npos && value.size() <= 200;
    for (const char c : value)
      ok = ok && (c == ',' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    if (ok) return std::nullopt;
    return SettingText(name, value, "is not a list of currency codes such as EUR,USD");
  }
  if (ValidHostPort(value)) return std::nullopt;
  return BadHostText(name, value);
}

std::string HostSettingNames() {
  std::string names;
  for (size_t i = 0; i < kOffices.size(); ++i) {
    // The separator goes before each name but the first: of three names, i = 1 gets ", " and i =
    // 2, the last, gets " and ".
    if (i > 0) names += i + 1 == kOffices.size() ? " and " : ", ";
    names += kOffices[i].HostSetting;
  }
  return names;
}

base::Result<OfficeUrls> BuildOfficeUrls(const std::function<const char*(const char*)>& lookup) {
  OfficeUrls urls;
  for (const OfficeFacts& o : kOffices) {
    const std::string setting(o.HostSetting);
    const char* value = lookup(setting.c_str());
    const std::string host = (value && *value) ? value : std::string(o.DefaultHost);
    if (!ValidHostPort(host)) return {{}, base::NewFailure(BadHostText(setting, host))};
    // `o.Url` is a pointer to the member of OfficeUrls that this office fills, so two offices
    // naming the same member would overwrite each other's address.
    urls.*o.Url = std::string(o.Scheme) + "://" + host + std::string(o.Path);
  }
  return {std::move(urls), std::nullopt};
}

base::Result<ProgramSettings> LoadSettings(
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
  auto setting = [&](const char* name) -> const char* {
    const char* value = environment(name);
    if (value && *value) return value;
    const auto found = file.find(name);
    return found == file.end() ? nullptr : found->second.c_str();
  };
  base::Result<OfficeUrls> urls = BuildOfficeUrls(setting);
  if (!urls.Ok()) return {{}, std::move(urls.Error)};
  ProgramSettings settings{std::move(urls.Value), {}, {}, {}};
  const std::string caName(kCaFileSetting);
  // The file's value was checked with the file; it is read here once more, for its bytes, and
  // judged again by those bytes.
  if (const char* caFile = setting(caName.c_str())) {
    base::Result<std::string> bundle = ReadCaFile(caFile);
    if (!bundle.Ok())
      return {{}, base::NewFailure(SettingText(caName, caFile, bundle.Error->Text))};
    settings.CaFile = caFile;
    settings.CaBundle = std::move(bundle.Value);
  }
  const std::string recordName(kRecordSetting);
  if (const char* record = setting(recordName.c_str())) {
    if (std::optional<std::string> bad = BadSettingText(kRecordSetting, record))
      return {{}, base::NewFailure(std::move(*bad))};
    settings.RecordCurrencies = record;
  }
  return {std::move(settings), std::nullopt};
}

const base::Result<ProgramSettings>& Settings() {
  // A local static is initialised once even when several threads arrive together; later changes to
  // the environment or the file have no effect until the program restarts.
  static const base::Result<ProgramSettings> settings =
      LoadSettings([](const char* name) { return std::getenv(name); });
  return settings;
}

const base::Result<OfficeUrls>& OfficeSettings() {
  static const base::Result<OfficeUrls> urls{Settings().Value.Urls, Settings().Error};
  return urls;
}

const OfficeUrls& Offices() {
  return OfficeSettings().Value;
}

std::optional<base::Failure> NoHostFailure(
    std::string_view url, const std::function<const char*(const char*)>& environment) {
  for (const OfficeFacts& o : kOffices) {
    const std::string placeholder =
        std::string(o.Scheme) + "://" + std::string(o.DefaultHost) + std::string(o.Path);
    if (url != placeholder) continue;
    std::string cause = "Get \"";
    cause.append(placeholder).append("\": no host is set: put ").append(o.HostSetting);
    cause.append("=HOST[:PORT] in ");
    if (const std::optional<std::string> file = SettingsFilePath(environment))
      cause.append(ShownSettingText(*file)).append(" or in ");
    cause.append("the environment");
    return base::WrapFailure(o.Page.Formats.Fetch,
                             base::NewFailure(base::FailureKind::Fetch, std::move(cause)));
  }
  return std::nullopt;
}

std::optional<base::Failure> NoHostFailure(std::string_view url) {
  return NoHostFailure(
      url, [](const char* name) { return std::getenv(name); });
}

}  // namespace ravo::utilities
