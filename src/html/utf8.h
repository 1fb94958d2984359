// UTF-8 as the page texts hold it: possibly invalid, never trusted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace html {

// One step through a text: the code point at `at` and how many bytes it takes. A byte that does
// not begin a well-formed sequence (stray continuation, overlong form, surrogate, beyond
// U+10FFFF, cut short) is one step of its own with `Valid` false.
struct Utf8Step {
  char32_t CodePoint;
  size_t Length;
  bool Valid;
};
Utf8Step DecodeUtf8(std::string_view text, size_t at);

void AppendUtf8(std::string& out, char32_t code_point);

// gumbo reads its input as UTF-8 and replaces every byte that is not valid UTF-8 with U+FFFD.
// Page texts must keep such bytes as they were (a page in a single-byte encoding still yields
// its own bytes), so before parsing each such byte is written as a private-use character of the
// last plane (U+10FE80 + byte - 0x80), and afterwards the texts taken into the tree are turned
// back. A page that itself holds one of those 128 characters has its four bytes written the
// same way, one by one, so they come back unchanged too.
//
// Returns false, leaving `out` untouched, when `bytes` need no escaping at all.
bool EscapeInvalidUtf8(std::string_view bytes, std::string& out);

// Turns escaped bytes back in place, in a NUL-terminated string that gumbo built; returns
// whether anything changed.
bool RestoreEscapedBytes(char* text);

}  // namespace html
