#include "decimal.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace ravo::rates {
namespace {

constexpr int kMaxDigits = 30;

constexpr __int128 PowerOfTenLoop(int n) {
  __int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// 10^0 to 10^38, looked up: comparing at one scale is done for every reading of a history.
constexpr auto kPowers = [] {
  std::array<__int128, 39> p{};
  for (int i = 0; i < 39; ++i) p[static_cast<size_t>(i)] = PowerOfTenLoop(i);
  return p;
}();

constexpr __int128 PowerOfTen(int n) {
  return kPowers[static_cast<size_t>(n)];
}

// 10^30: every value's digits stay below it.
constexpr __int128 kLimit = PowerOfTen(kMaxDigits);

// Both at the larger scale, for comparing; the digits stay below 10^48, within 2^127.
void SameScale(__int128& a, int aScale, __int128& b, int bScale) {
  if (aScale < bScale) a *= PowerOfTen(bScale - aScale);
  if (bScale < aScale) b *= PowerOfTen(aScale - bScale);
}

// Drops zeros at the end beyond `least` decimals.
Decimal Trimmed(Decimal d, int least) {
  while (d.Scale > least && d.Digits % 10 == 0) {
    d.Digits /= 10;
    --d.Scale;
  }
  return d;
}

}  // namespace

std::optional<Decimal> DecimalOf(std::string_view text) {
  Decimal d;
  int digits = 0;
  bool mark = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c == '.' || c == ',') && !mark && any && i + 1 < text.size()) {
      mark = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    any = true;
    if (d.Digits != 0 || c != '0') ++digits;
    if (digits > kMaxDigits) return std::nullopt;
    d.Digits = d.Digits * 10 + (c - '0');
    if (mark && ++d.Scale > kMaxDecimalScale) return std::nullopt;
  }
  if (!any) return std::nullopt;
  return d;
}

int Compare(const Decimal& a, const Decimal& b) {
  __int128 x = a.Digits, y = b.Digits;
  SameScale(x, a.Scale, y, b.Scale);
  return x < y ? -1 : x > y ? 1 : 0;
}

Decimal Difference(const Decimal& a, const Decimal& b) {
  __int128 x = a.Digits, y = b.Digits;
  SameScale(x, a.Scale, y, b.Scale);
  return Trimmed({x - y, std::max(a.Scale, b.Scale)}, 0);
}

std::optional<Decimal> Product(const Decimal& a, const Decimal& b) {
  // Each factor's zeros at its end first, so that the product needs as few digits as it can.
  const Decimal x = Trimmed(a, 0), y = Trimmed(b, 0);
  if (x.Digits != 0 && y.Digits != 0 && x.Digits > kLimit / y.Digits) return std::nullopt;
  Decimal p{x.Digits * y.Digits, x.Scale + y.Scale};
  p = Trimmed(p, 0);
  if (p.Scale > kMaxDecimalScale) return std::nullopt;
  return p;
}

std::optional<Decimal> Quotient(const Decimal& a, const Decimal& b, int decimals, bool up) {
  if (b.Digits == 0) return std::nullopt;
  // a / b = (a.Digits / 10^a.Scale) / (b.Digits / 10^b.Scale); the result's digits are
  // a.Digits × 10^(decimals + b.Scale - a.Scale) / b.Digits.
  const Decimal x = Trimmed(a, 0), y = Trimmed(b, 0);
  const int shift = decimals + y.Scale - x.Scale;
  __int128 numerator = x.Digits, denominator = y.Digits;
  // Times ten, while it stays below 10^38 (2^127 is about 1.7 × 10^38).
  auto tenfold = [](__int128& v) {
    if (v >= PowerOfTen(37)) return false;
    v *= 10;
    return true;
  };
  for (int i = 0; i < shift; ++i)
    if (!tenfold(numerator)) return std::nullopt;
  for (int i = 0; i < -shift; ++i)
    if (!tenfold(denominator)) return std::nullopt;
  __int128 q = numerator / denominator;
  if (up && q * denominator != numerator) ++q;
  if (q >= kLimit) return std::nullopt;
  return Decimal{q, decimals};
}

std::string TextOf(const Decimal& d, int leastDecimals) {
  const bool negative = d.Digits < 0;
  const Decimal t = Trimmed({negative ? -d.Digits : d.Digits, d.Scale}, leastDecimals);
  // The digits from the last one back, with the point among them.
  char text[80];
  size_t n = 0;
  __int128 v = t.Digits;
  for (int place = 0; place <= t.Scale || v > 0; ++place) {
    if (place == t.Scale && t.Scale > 0) text[n++] = '.';
    text[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  }
  if (negative) text[n++] = '-';
  std::string out(text, n);
  std::reverse(out.begin(), out.end());
  if (t.Scale < leastDecimals)
    out.append(t.Scale == 0 ? "." : "").append(static_cast<size_t>(leastDecimals - t.Scale), '0');
  return out;
}

double ValueOf(const Decimal& d) {
  // Through the text, so that the double is the one nearest the decimal value.
  const std::string text = TextOf(d, 0);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace ravo::rates
