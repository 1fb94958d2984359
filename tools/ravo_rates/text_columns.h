// Columns of text for a terminal, counted in characters rather than bytes, so that a rate or a
// failure text in UTF-8 keeps the columns straight. The texts are TerminalText's: valid UTF-8.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "base/terminal_text.h"
#include "base/utf8.h"

namespace ravo::rates {

inline size_t WidthOf(std::string_view text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return !base::IsUtf8Continuation(c); }));
}

inline std::string PaddedTo(std::string text, size_t width) {
  const size_t w = WidthOf(text);
  if (w < width) text.append(width - w, ' ');
  return text;
}

// Appends TerminalText(text), without its work for the common text of printable ASCII.
inline void AppendForTerminal(std::string& out, std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
    out += text;
  else
    out += base::TerminalText(text);
}

}  // namespace ravo::rates
