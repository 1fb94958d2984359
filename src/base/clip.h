// Texts from outside (a host setting, a URL a server redirects to, a failure's reason) cut to a
// length a person can read on one screen, so that a hostile or broken value cannot fill a
// terminal or make the window lay out a line of megabytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace base {

// How much of an outside text is shown where it is echoed: a few lines of a terminal.
inline constexpr size_t kShownTextBytes = 300;

// Where to cut `text` to at most `limit` bytes: the limit, or before a UTF-8 character that
// would cross it. A text that is not UTF-8 at this point is cut where the limit falls.
inline size_t CutPoint(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t end = limit;
  for (size_t back = 0; back < 3 && end > 0 && IsUtf8Continuation(text[end]); ++back) --end;
  return end;
}

// `text` when it is at most `limit` bytes long; else its first bytes up to CutPoint, followed
// by "…" (U+2026, three bytes beyond the limit).
inline std::string Clipped(std::string_view text, size_t limit = kShownTextBytes) {
  if (text.size() <= limit) return std::string(text);
  std::string shown(text.substr(0, CutPoint(text, limit)));
  shown += "\xe2\x80\xa6";
  return shown;
}

}  // namespace base
