#include "html/utf8.h"

#include <cstdint>
#include <cstring>

namespace html {

Utf8Step DecodeUtf8(std::string_view text, size_t at) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t left = text.size() - at;
  const unsigned char b0 = s[at];
  if (b0 < 0x80) {
    return {b0, 1, true};
  }
  const Utf8Step bad{b0, 1, false};
  auto cont = [&](size_t i) { return i < left && (s[at + i] & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (!cont(1)) {
      return bad;
    }
    return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (s[at + 1] & 0x3F)), 2, true};
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) {
      return bad;
    }
    const unsigned char b1 = s[at + 1];
    if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F)) {
      return bad;  // overlong, surrogate
    }
    return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (s[at + 2] & 0x3F)), 3,
            true};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) {
      return bad;
    }
    const unsigned char b1 = s[at + 1];
    if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 > 0x8F)) {
      return bad;  // overlong, too big
    }
    return {static_cast<char32_t>(((b0 & 0x07) << 18) | ((b1 & 0x3F) << 12) |
                                  ((s[at + 2] & 0x3F) << 6) | (s[at + 3] & 0x3F)),
            4, true};
  }
  return bad;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

namespace {

// The escape of byte b (0x80..0xFF) is U+10FE00 + b, in UTF-8: F4 8F (B8 | b >> 6) (80 | b & 3F),
// whose third byte is BA or BB.
bool isEscape(const unsigned char* s) {
  return s[0] == 0xF4 && s[1] == 0x8F && (s[2] == 0xBA || s[2] == 0xBB) && (s[3] & 0xC0) == 0x80;
}

void appendEscape(std::string& out, unsigned char b) {
  const char bytes[4] = {'\xF4', '\x8F', static_cast<char>(0xB8 | (b >> 6)),
                         static_cast<char>(0x80 | (b & 0x3F))};
  out.append(bytes, 4);
}

// Length of the run of plain, valid text starting at `at` that needs no escaping.
size_t cleanRun(std::string_view bytes, size_t at) {
  const size_t start = at;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  while (at < bytes.size()) {
    // Eight ASCII bytes at a time: the common case of markup.
    if (bytes.size() - at >= 8) {
      uint64_t word;
      std::memcpy(&word, s + at, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        at += 8;
        continue;
      }
    }
    if (s[at] < 0x80) {
      ++at;
      continue;
    }
    const Utf8Step step = DecodeUtf8(bytes, at);
    if (!step.Valid || (step.CodePoint >= 0x10FE80 && step.CodePoint <= 0x10FEFF)) {
      break;
    }
    at += step.Length;
  }
  return at - start;
}

}  // namespace

bool EscapeInvalidUtf8(std::string_view bytes, std::string& out) {
  size_t at = cleanRun(bytes, 0);
  if (at == bytes.size()) {
    return false;
  }
  out.clear();
  out.reserve(bytes.size() + bytes.size() / 8 + 16);
  out.append(bytes.substr(0, at));
  while (at < bytes.size()) {
    const Utf8Step step = DecodeUtf8(bytes, at);
    // Invalid bytes, and each byte of a character that looks like an escape, are escaped.
    for (size_t i = 0; i < step.Length; ++i) {
      appendEscape(out, static_cast<unsigned char>(bytes[at + i]));
    }
    at += step.Length;
    const size_t run = cleanRun(bytes, at);
    out.append(bytes.substr(at, run));
    at += run;
  }
  return true;
}

bool RestoreEscapedBytes(char* text) {
  auto* s = reinterpret_cast<unsigned char*>(text);
  unsigned char* from = s;
  while (*from != 0 &&
         !(from[0] == 0xF4 && from[1] != 0 && from[2] != 0 && from[3] != 0 && isEscape(from))) {
    ++from;
  }
  if (*from == 0) {
    return false;
  }
  unsigned char* to = from;
  while (*from != 0) {
    if (from[0] == 0xF4 && from[1] != 0 && from[2] != 0 && from[3] != 0 && isEscape(from)) {
      *to++ = static_cast<unsigned char>(((from[2] & 0x03) << 6) | (from[3] & 0x3F));
      from += 4;
    } else {
      *to++ = *from++;
    }
  }
  *to = 0;
  return true;
}

}  // namespace html
