// What ravo-rates counts as a rate: data in, data out, for every command that decides by rates
// (the best marks, a watch's thresholds, the history's per-unit values and its chart).
//
// The window shows what a page quotes as it is specified to (rate_format.h); ravo-rates, whose
// answer scripts act on, takes as a rate only a positive plain decimal in a plausible range:
//   - one to kMaxWholeDigits digits, then optionally a decimal point or comma and one to
//     kMaxFractionDigits digits: no sign, no exponent, no blanks, no grouping;
//   - above zero (offices write 0 for "not offered").
// Anything else ("0.00", "-4.25", "4.25e2", "4,31e-1", "=1+1", a rate of 300 nines) is a
// quotation without a rate: shown as quoted, with no per-unit value, never best, never meeting a
// threshold, never drawn.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace ravo::rates {

// Digits before the decimal mark: a rate below ten million zloty per unit (or per 100 units).
inline constexpr size_t kMaxWholeDigits = 7;
// Digits after it: enough for a rate per unit of a currency worth a ten-thousandth of a zloty.
inline constexpr size_t kMaxFractionDigits = 6;

// Whether `quoted` is a rate by the rule above.
bool IsRateText(std::string_view quoted);

// The rate per unit that `quoted` stands for, by the rule above, as an exact decimal number (a
// quotation per 100 units divided by moving the decimal point); none when it is no rate.
std::optional<double> RatePerUnit(std::string_view quoted, bool quotedPer100);

// A number as a page writes it, per unit, as an exact decimal number: the text, with a decimal
// comma read as a point, divided by the quotation's units by moving the decimal point (so
// "426.37" per 100 is the double nearest 4.2637, not 426.37 / 100 with its own rounding). Any
// plain decimal (rate_format.h's ParseDecimal) reads, whether or not it is a rate. None for no
// number.
std::optional<double> PerUnitValue(std::string_view quoted, bool quotedPer100);

}  // namespace ravo::rates
