#include "base/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace base {
namespace {

// The character that a valid UTF-8 sequence at the start of `text` encodes, and its length in
// bytes; length 0 when the first byte does not start one (a stray continuation byte, an
// overlong form, a surrogate, a value beyond U+10FFFF, a sequence cut short).
struct Decoded {
  char32_t Character = 0;
  size_t Length = 0;
};

Decoded DecodeUtf8(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(0);
  if (first < 0x80) return {first, 1};
  size_t length = 0;
  char32_t c = 0, least = 0;
  if (first >= 0xC2 && first <= 0xDF)
    length = 2, c = first & 0x1F, least = 0x80;
  else if (first >= 0xE0 && first <= 0xEF)
    length = 3, c = first & 0x0F, least = 0x800;
  else if (first >= 0xF0 && first <= 0xF4)
    length = 4, c = first & 0x07, least = 0x10000;
  else
    return {};
  if (text.size() < length) return {};
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
  return {c, length};
}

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
    const Decoded d = DecodeUtf8(text);
    if (d.Length == 0) {
      AppendEscape(out, "\\x%02x", static_cast<uint8_t>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    const char32_t c = d.Character;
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
    const Decoded d = DecodeUtf8(json);
    const size_t length = d.Length == 0 ? 1 : d.Length;
    const char32_t c = d.Character;
    if (d.Length != 0 && (c == 0x7F || (c >= 0x80 && c <= 0x9F) || IsBidiControl(c)))
      AppendEscape(out, "\\u%04x", static_cast<unsigned>(c));
    else
      out.append(json.substr(0, length));
    json.remove_prefix(length);
  }
  return out;
}

}  // namespace base
