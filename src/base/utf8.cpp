#include "base/utf8.h"

namespace base {

Utf8Step DecodeUtf8(std::string_view text, size_t at) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t left = text.size() - at;
  const unsigned char b0 = s[at];
  if (b0 < 0x80) return {b0, 1, true};
  const Utf8Step bad{b0, 1, false};
  auto cont = [&](size_t i) { return i < left && IsUtf8Continuation(s[at + i]); };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (!cont(1)) return bad;
    return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (s[at + 1] & 0x3F)), 2, true};
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return bad;
    const unsigned char b1 = s[at + 1];
    if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F)) return bad;  // overlong, surrogate
    return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (s[at + 2] & 0x3F)), 3,
            true};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return bad;
    const unsigned char b1 = s[at + 1];
    if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 > 0x8F)) return bad;  // overlong, too big
    return {static_cast<char32_t>(((b0 & 0x07) << 18) | ((b1 & 0x3F) << 12) |
                                  ((s[at + 2] & 0x3F) << 6) | (s[at + 3] & 0x3F)),
            4, true};
  }
  return bad;
}

unsigned char* PutUtf8(unsigned char* to, char32_t c) {
  if (c < 0x80) {
    *to++ = static_cast<unsigned char>(c);
  } else if (c < 0x800) {
    *to++ = static_cast<unsigned char>(0xC0 | (c >> 6));
    *to++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *to++ = static_cast<unsigned char>(0xE0 | (c >> 12));
    *to++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    *to++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else {
    *to++ = static_cast<unsigned char>(0xF0 | (c >> 18));
    *to++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    *to++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    *to++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  return to;
}

void AppendUtf8(std::string& out, char32_t c) {
  unsigned char bytes[4];
  const unsigned char* end = PutUtf8(bytes, c);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(end - bytes));
}

}  // namespace base
