#include "rate_rule.h"

#include <charconv>
#include <limits>
#include <string>

#include "ravo/utilities/rate_format.h"

namespace ravo::rates {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The count of digits at the start of `text`.
size_t LeadingDigits(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && IsDigit(text[n])) ++n;
  return n;
}

// `text` with its decimal point moved two places to the left, for ParseDecimal: "426.37" becomes
// "426.37e-2", "4.2637e2" becomes "4.2637e0". None when the exponent is beyond a long long.
std::optional<std::string> HundredthOf(std::string_view text) {
  const size_t e = text.find_first_of("eE");
  if (e == std::string_view::npos) return std::string(text) + "e-2";
  std::string_view digits = text.substr(e + 1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long long exponent = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
  if (ec != std::errc() || end != digits.data() + digits.size() ||
      exponent < std::numeric_limits<long long>::min() + 2)
    return std::nullopt;
  return std::string(text.substr(0, e)) + "e" + std::to_string(exponent - 2);
}

}  // namespace

bool IsRateText(std::string_view quoted) {
  const size_t whole = LeadingDigits(quoted);
  if (whole == 0 || whole > kMaxWholeDigits) return false;
  std::string_view rest = quoted.substr(whole);
  bool nonZero = quoted.substr(0, whole).find_first_not_of('0') != std::string_view::npos;
  if (!rest.empty()) {
    if (rest.front() != '.' && rest.front() != ',') return false;
    rest.remove_prefix(1);
    const size_t fraction = LeadingDigits(rest);
    if (fraction == 0 || fraction > kMaxFractionDigits || fraction != rest.size()) return false;
    nonZero = nonZero || rest.find_first_not_of('0') != std::string_view::npos;
  }
  return nonZero;
}

std::optional<double> RatePerUnit(std::string_view quoted, bool quotedPer100) {
  if (!IsRateText(quoted)) return std::nullopt;
  return PerUnitValue(quoted, quotedPer100);
}

std::optional<double> PerUnitValue(std::string_view quoted, bool quotedPer100) {
  std::string text(quoted);
  const size_t comma = text.find(',');
  if (comma != std::string::npos) text[comma] = '.';
  if (!quotedPer100) return utilities::ParseDecimal(text);
  const std::optional<double> whole = utilities::ParseDecimal(text);
  if (!whole) return std::nullopt;
  if (const std::optional<std::string> shifted = HundredthOf(text))
    if (const std::optional<double> exact = utilities::ParseDecimal(*shifted)) return exact;
  return *whole / 100;
}

}  // namespace ravo::rates
