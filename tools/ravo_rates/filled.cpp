/*
 * Consumes the format from the front, one placeholder at a time, moving the text before it and
 * then its value into the result.
 */
#include "filled.h"

namespace ravo::rates {

std::string Filled(std::string_view format, std::initializer_list<Placeholder> values) {
  std::string out;
  out.reserve(format.size());
  while (!format.empty()) {
    const size_t open = format.find('{');
    const size_t close =
        open == std::string_view::npos ? open : format.find_first_of("{}", open + 1);
    // A brace that is not closed ends the loop and the rest is copied unchanged: "a {b" stays "a
    // {b".
    if (close == std::string_view::npos) break;
    if (format[close] == '{') {  // "{a {b}": the first brace is text
      out.append(format.substr(0, close));
      format.remove_prefix(close);
      continue;
    }
    out.append(format.substr(0, open));
    const std::string_view name = format.substr(open + 1, close - open - 1);
    // If a name is given twice, the last value wins.
    const Placeholder* value = nullptr;
    for (const Placeholder& v : values)
      if (v.Name == name) value = &v;
    if (value)
      out.append(value->Value);
    else
      out.append(format.substr(open, close - open + 1));
    format.remove_prefix(close + 1);
  }
  return out.append(format);
}

}  // namespace ravo::rates
