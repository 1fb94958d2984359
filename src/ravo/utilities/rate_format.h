// Reading rate texts as numbers and writing them with three decimals.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "ravo/utilities/records.h"

namespace ravo::utilities {

// Reads a plain decimal number: an optional sign, digits with at most one decimal point (at
// least one digit in all), an optional exponent. Nothing else, not even white space around it.
// None for anything else, and for values beyond the range of a 64-bit float, however large
// the exponent that puts them there; a value too close to zero for it reads as a zero of its sign.
std::optional<double> ParseDecimal(std::string_view text);

// The number with exactly three decimals, correctly rounded, no grouping.
std::string ThreeDecimals(double value);

// A rate quoted per 100 units, as a per-unit text with three decimals: "421.50" -> "4.215".
// Fails with a text that starts "Upss: " when `rate` is no number.
base::Result<std::string> FormatRate(std::string_view rate);

// An office's buy and sell rates per unit as the rate panel writes them, three decimals ("4.215"):
// a quotation per 100 units is divided by 100 first (FormatRate), then the first decimal comma
// is read as a point. Fails, naming the rate as it was read, when either is no number.
struct PerUnitRates {
  std::string Buy, Sell;
};
base::Result<PerUnitRates> PerUnitRatesOf(const ExchangeRates& rates, bool quotedPer100);

}  // namespace ravo::utilities
