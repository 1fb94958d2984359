// Exact decimal numbers, for rates and amounts: a quotation divided by its units by moving the
// decimal point, an amount times a rate, compared and written without binary floating point's
// rounding (so 500 × 4.2629 is 2131.45, never 2131.4500000000003).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ravo::rates {

struct Decimal {
  __int128 Digits = 0;  // the value times 10^Scale
  int Scale = 0;        // digits after the point, 0 to kMaxDecimalScale
};

inline constexpr int kMaxDecimalScale = 18;

// A plain decimal without a sign: digits, then optionally a point or a comma and digits, at
// most 30 digits in all and kMaxDecimalScale after the mark. None for anything else.
std::optional<Decimal> DecimalOf(std::string_view text);

// -1, 0 or 1 as a is below, equal to or above b.
int Compare(const Decimal& a, const Decimal& b);
inline bool operator==(const Decimal& a, const Decimal& b) {
  return Compare(a, b) == 0;
}
inline bool operator<(const Decimal& a, const Decimal& b) {
  return Compare(a, b) < 0;
}
inline bool operator>(const Decimal& a, const Decimal& b) {
  return Compare(a, b) > 0;
}

// a − b, exactly (negative where b is larger).
Decimal Difference(const Decimal& a, const Decimal& b);

// a × b, exactly; none when the result would not fit (beyond 30 digits).
std::optional<Decimal> Product(const Decimal& a, const Decimal& b);

// a / b to `decimals` places, rounded down (`up` false) or up; none for b = 0 or a result
// beyond 30 digits.
std::optional<Decimal> Quotient(const Decimal& a, const Decimal& b, int decimals, bool up);

// The value in digits with a point, without the zeros at its end beyond `leastDecimals`:
// "4.2606", "4.260" (at least 3), "2131.45" (at least 2); a minus sign before a negative one.
std::string TextOf(const Decimal& d, int leastDecimals);

// The double nearest the value.
double ValueOf(const Decimal& d);

}  // namespace ravo::rates
