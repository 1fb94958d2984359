#include "ravo/utilities/rate_format.h"

#include <charconv>
#include <cmath>

namespace ravo::utilities {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// True when `t` is [sign] digits [. digits] [e [sign] digits] with at least one mantissa digit.
bool PlainDecimal(std::string_view t) {
  size_t i = 0, digits = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == t.size();
}

// An exponent beyond this either way is taken as this: far past the double's range, yet small
// enough that adding the count of digits of any text to it cannot overflow a long long.
constexpr long long kFarExponent = 1'000'000'000'000'000'000;

// The decimal exponent of the first significant digit of a plain decimal text, which tells an
// overflow (large) from an underflow (tiny) when the text is out of the double's range.
long long MagnitudeOf(std::string_view t) {
  long long intDigits = 0, leadingFractionZeros = 0, exponent = 0;
  size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  bool significant = false;
  for (; i < t.size() && IsDigit(t[i]); ++i) {
    significant = significant || t[i] != '0';
    if (significant) ++intDigits;
  }
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && IsDigit(t[i]); ++i) {
      if (significant) continue;
      if (t[i] != '0')
        significant = true;
      else
        ++leadingFractionZeros;
    }
  }
  if (i < t.size()) {  // 'e' or 'E', then at least one digit after an optional sign
    const bool negative = t[i + 1] == '-';
    const char* from = t.data() + i + (t[i + 1] == '+' || negative ? 2 : 1);
    // More digits than a long long holds fail to convert: far out either way too.
    if (std::from_chars(from, t.data() + t.size(), exponent).ec != std::errc() ||
        exponent > kFarExponent)
      exponent = kFarExponent;
    if (negative) exponent = -exponent;
  }
  return (intDigits > 0 ? intDigits - 1 : -leadingFractionZeros - 1) + exponent;
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
  if (!PlainDecimal(text)) return std::nullopt;
  // from_chars takes no leading '+'; it is locale-independent, unlike strtod.
  std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Underflow still reads as (a signed) zero; overflow is no usable number.
    if (MagnitudeOf(text) < 0) return text.front() == '-' ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::string ThreeDecimals(double value) {
  char buf[400];  // enough for the largest double in fixed notation
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
  if (ec != std::errc()) return "0.000";
  return std::string(buf, end);
}

namespace {

// The rate text with its first decimal comma made a point, as a number.
std::optional<double> ReadRate(std::string text) {
  const size_t comma = text.find(',');
  if (comma != std::string::npos) text[comma] = '.';
  return ParseDecimal(text);
}

base::Failure Unreadable(std::string_view which, std::string_view rate) {
  return base::NewFailure(base::FailureKind::Parse, "the " + std::string(which) + " rate \"" +
                                                        std::string(rate) +
                                                        "\" cannot be read as a number");
}

}  // namespace

base::Result<PerUnitRates> PerUnitRatesOf(const ExchangeRates& rates, bool quotedPer100) {
  std::string buy = rates.BuyRate, sell = rates.SellRate;
  if (quotedPer100) {
    base::Result<std::string> b = FormatRate(buy), s = FormatRate(sell);
    if (!b.Ok()) return {{}, Unreadable("buy", rates.BuyRate)};
    if (!s.Ok()) return {{}, Unreadable("sell", rates.SellRate)};
    buy = std::move(b.Value), sell = std::move(s.Value);
  }
  const std::optional<double> buyValue = ReadRate(buy), sellValue = ReadRate(sell);
  if (!buyValue) return {{}, Unreadable("buy", rates.BuyRate)};
  if (!sellValue) return {{}, Unreadable("sell", rates.SellRate)};
  return {{ThreeDecimals(*buyValue), ThreeDecimals(*sellValue)}, std::nullopt};
}

base::Result<std::string> FormatRate(std::string_view rate) {
  const std::optional<double> value = ParseDecimal(rate);
  if (!value)
    return {{}, base::NewFailure("Upss: cannot read \"" + std::string(rate) + "\" as a number")};
  return {ThreeDecimals(*value / 100), std::nullopt};
}

}  // namespace ravo::utilities
