#include "rate_rule.h"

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

bool IsQuotedPer(long long units) {
  for (long long p = 1; p <= kMaxQuotedPer; p *= 10)
    if (units == p) return true;
  return false;
}

std::optional<Decimal> RatePerUnit(std::string_view quoted, int quotedPer) {
  if (!IsQuotedPer(quotedPer)) return std::nullopt;
  // The rule and the digits in one pass: a rate has at most 13 digits, well within a Decimal.
  Decimal d;
  size_t whole = 0, fraction = 0;
  bool mark = false;
  for (const char c : quoted) {
    if (IsDigit(c)) {
      // Past the rule's digits it is no rate, and further digits would overflow the Decimal.
      if (++(mark ? fraction : whole) > (mark ? kMaxFractionDigits : kMaxWholeDigits))
        return std::nullopt;
      d.Digits = d.Digits * 10 + (c - '0');
    } else if ((c == '.' || c == ',') && !mark && whole > 0) {
      mark = true;
    } else {
      return std::nullopt;
    }
  }
  if (whole == 0 || (mark && fraction == 0) || d.Digits == 0) return std::nullopt;
  d.Scale = static_cast<int>(fraction);
  for (int p = quotedPer; p > 1; p /= 10) ++d.Scale;
  return d;
}

}  // namespace ravo::rates
