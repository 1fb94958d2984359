// Format texts with their placeholders filled: "{office} sells at {rate}" with the office and
// the rate. The program fills its translated texts so (translate.h), and the chart module the
// chart's texts that the program hands it (chart.h), which has no catalog of its own.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace ravo::rates {

// A value for a placeholder: {Name} in a format text.
struct Placeholder {
  std::string_view Name;
  std::string_view Value;
};

// `format` with every {Name} of `values` replaced by its value, left to right in one pass: a
// value is never read as a format. A placeholder that names no value stays as written, and a
// value that the format does not name is left out.
std::string Filled(std::string_view format, std::initializer_list<Placeholder> values);

}  // namespace ravo::rates
