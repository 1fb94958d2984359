#include "rate_rule.h"

namespace ravo::rates {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool IsRateText(std::string_view quoted) {
  return RatePerUnit(quoted, 1).has_value();
}

bool IsQuotedPer(long long units) {
  for (long long p = 1; p <= kMaxQuotedPer; p *= 10)
    if (units == p) return true;
  return false;
}

std::optional<Decimal> RatePerUnit(std::string_view quoted, int quotedPer) {
  if (!IsQuotedPer(quotedPer)) return std::nullopt;
  // The rule and the digits in one pass: a rate has at most 13 digits, well within a Decimal,
  // and a text with more is refused at its first digit too many, before the digits overflow.
  Decimal d;
  size_t whole = 0, fraction = 0;
  bool mark = false;
  for (const char c : quoted) {
    if (IsDigit(c)) {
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
