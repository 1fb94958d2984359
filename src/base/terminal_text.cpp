#include "base/terminal_text.h"

#include <cstdint>
#include <cstdio>

#include "base/utf8.h"

namespace base {
namespace {

bool IsBidiControl(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
  char escape[16];  // room for any unsigned value
  std::snprintf(escape, sizeof escape, format, value);
  out += escape;
}

}  // namespace

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Step d = DecodeUtf8(text, 0);
    if (!d.Valid) {
      AppendEscape(out, "\\x%02x", static_cast<uint8_t>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    const char32_t c = d.CodePoint;
    if (c < 0x20 || c == 0x7F)
      AppendEscape(out, "\\x%02x", static_cast<unsigned>(c));
    else if ((c >= 0x80 && c <= 0x9F) || IsBidiControl(c))
      AppendEscape(out, "\\u%04x", static_cast<unsigned>(c));
    else
      out.append(text.substr(0, d.Length));
    text.remove_prefix(d.Length);
  }
  return out;
}

std::string JsonWithoutControls(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  while (!json.empty()) {
    const Utf8Step d = DecodeUtf8(json, 0);
    const size_t length = d.Length;
    const char32_t c = d.CodePoint;
    if (d.Valid && (c == 0x7F || (c >= 0x80 && c <= 0x9F) || IsBidiControl(c)))
      AppendEscape(out, "\\u%04x", static_cast<unsigned>(c));
    else
      out.append(json.substr(0, length));
    json.remove_prefix(length);
  }
  return out;
}

}  // namespace base
