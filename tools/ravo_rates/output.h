// How ravo-rates writes readings: aligned text lines for a terminal, JSON for scripts, and the
// lines of a watch. Every text from a page, a server or the command line goes through
// TerminalText on the way to a terminal; the JSON is always valid UTF-8 without raw controls.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "reading.h"

namespace ravo::rates {

// Whether the text output is coloured: only on a terminal, and not when NO_COLOR holds a value
// (https://no-color.org: an empty NO_COLOR counts as unset).
bool ColourWanted(bool toTerminal, const char* noColor);

// The marker after a best rate in the text output, which reads without colour too.
inline constexpr std::string_view kBestMark = "*";

// What a reading from a page with an error status says of it: "HTTP status 404: an error page,
// whose rates do not count".
std::string ErrorStatusNote(int httpStatus);

// What follows a quotation for more than one unit: " per 100", with its blank.
std::string PerUnitsText(int units);

// For a terminal, with the rates per unit as the window shows them (three decimals, a quotation
// per 100 units divided by 100), "-" where the quotation is no rate (rate_rule.h), and the
// office's own quotation after them, labelled. One office that answered:
//   buy   4.260  as quoted 426.00 per 100
//   sell  4.310  as quoted 431.00 per 100
// and, when the page came with an error status, a third line with ErrorStatusNote; in the lines
// of several offices and of a watch it follows the quotation in parentheses.
// Several offices: a header, then one line per office, with its failure text in place of the
// rates where it failed; the best buy and the best sell marked; the columns aligned:
//   office    buy     sell    as quoted
//   tadek     4.260*  4.310   426.00 / 431.00 per 100
//   kwadrat   4.255   4.305*  4.2550 / 4.3050
//   supersam  currency GBP not found
// With `colour` the best rates are also green and bold, and failures red.
// Several currencies get a currency column; with an amount, two columns say what it comes to at
// each office (amounts.h), marked as the rates are.
std::string TextOf(std::span<const Assessed> readings, bool colour,
                   const std::optional<Amount>& amount = std::nullopt);

// Whether two or more of the readings are of one currency, and so are compared.
bool Compared(std::span<const Assessed> readings);

// One JSON object per reading (an array when `asArray`), pretty-printed. Its fields, in order:
//   office            the office's key
//   currency          the currency as read, in capitals
//   url               the address that was read, a password in it hidden
//   httpStatus        the final response's status code, or null when none came
//   buy, sell         the rates as the page writes them, or null
//   quotedPer         how many units the rates are for: 1, 100, or the power of ten up to
//                     kMaxQuotedPer that the page states for the row (IsQuotedPer)
//   buyPerUnit, sellPerUnit            per unit, exact, with every decimal of the quotation
//                                      and at least three (texts, PerUnit), or null
//   buyPerUnitValue, sellPerUnitValue  the same as exact numbers, or null
//   bestBuy, bestSell the highest buy and the lowest sell of the offices read together, of
//                     those whose rates count
//   amount            with --amount: the amount as asked ("500 EUR", "2000 PLN"); else null
//   amountAtBuy, amountAtSell  what it comes to at the buy and the sell rate (amounts.h), as
//                     exact numbers, or null
//   error             the failure's text, or null
//   errorKind         "fetch", "parse" or "notFound", or null
//   fetchedAt         when the reading ended, RFC 3339 in UTC
// Bytes that are not UTF-8 (which the readers keep) come out as U+FFFD; control characters (C0,
// DEL, C1) and bidirectional controls as \u escapes.
std::string JsonOf(std::span<const Assessed> readings, bool asArray,
                   const std::optional<Amount>& amount = std::nullopt);

// One reading as one line of JSON (for JSON Lines), ending in a line feed.
std::string JsonLineOf(const Assessed& reading, const std::optional<Amount>& amount = std::nullopt);

// One line of a watch, ending in a line feed: the local time of the reading, the office, then
// its rates per unit, marked when `marks` and best, and its quotation, or its failure:
//   2026-01-05 14:03:05  tadek     buy 4.260*  sell 4.310   as quoted 426.00 / 431.00 per 100
//   2026-01-05 14:03:05  supersam  error fetching rates: Get "http://...": ...
// With several currencies the currency follows the time; with an amount, what it comes to
// follows the quotation.
std::string WatchLineOf(const Assessed& reading, bool marks, bool colour,
                        const std::optional<Amount>& amount = std::nullopt, bool currency = false);

}  // namespace ravo::rates
