// UTF-8 as texts from outside hold it: possibly invalid, never trusted. The one decoder and
// encoder of the program and its tools.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// One step through a text: the code point at `at` and how many bytes it takes. A byte that does
// not begin a well-formed sequence (stray continuation, overlong form, surrogate, beyond
// U+10FFFF, cut short) is one step of its own with `Valid` false and the byte as `CodePoint`.
struct Utf8Step {
  char32_t CodePoint;
  size_t Length;
  bool Valid;
};
Utf8Step DecodeUtf8(std::string_view text, size_t at);

// Whether `byte` continues a UTF-8 sequence (10xxxxxx) instead of beginning a character: what
// counting characters, or stepping back to the start of one, skips.
constexpr bool IsUtf8Continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Writes `codePoint` (at most U+10FFFF) as UTF-8 at `to`, which has room for four bytes; returns
// the end of what it wrote.
unsigned char* PutUtf8(unsigned char* to, char32_t codePoint);

void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace base
