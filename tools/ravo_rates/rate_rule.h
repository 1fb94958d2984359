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

#include "decimal.h"

namespace ravo::rates {

// Digits before the decimal mark: a rate below ten million zloty per unit (or per 100 units).
inline constexpr size_t kMaxWholeDigits = 7;
// Digits after it: enough for a rate per unit of a currency worth a ten-thousandth of a zloty.
inline constexpr size_t kMaxFractionDigits = 6;

// Whether `quoted` is a rate by the rule above.
bool IsRateText(std::string_view quoted);

// How many units a quotation may be for: ravo-rates divides a quotation by its units by moving
// the decimal point, so they are a power of ten, from 1 to kMaxQuotedPer. A page that quotes a
// currency per any other number of units is refused for it.
inline constexpr int kMaxQuotedPer = 1'000'000;
bool IsQuotedPer(long long units);

// The rate per unit that `quoted` stands for, by the rule above, exactly: the quotation divided
// by `quotedPer` (IsQuotedPer) by moving its decimal point ("426.37" per 100 is 4.2637). None
// when it is no rate.
std::optional<Decimal> RatePerUnit(std::string_view quoted, int quotedPer);

}  // namespace ravo::rates
