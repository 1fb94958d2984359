// How `ravo-rates history` writes kept readings, a row at a time: aligned text lines for a
// terminal, a JSON array or CSV for scripts.
//
// Text, with the local time and the rates per unit as the window shows them:
//   time                 office    buy    sell   as quoted
//   2026-01-05 14:03:05  tadek     4.260  4.310  426.00 / 431.00 per 100
// a rate wider than its column pushing the next one on, never closer than two blanks.
// JSON: an array of objects, one a line, with the fields of a reading that are kept
// (reading_fields.h, OfKept).
// CSV (RFC 4180, with a header line): the columns of reading_fields.h, the per-unit rates as
// exact numbers, empty where there is none; a text that a spreadsheet would take for a formula
// written as text (AppendCsvField).
// In every format the per-unit rates are judged from the quotation as kept, by ravo-rates' rule
// (rate_rule.h): a quotation that is no rate has none, whatever numbers the file holds beside it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "history.h"
#include "reading.h"
#include "reading_fields.h"

namespace ravo::rates {

// The per-unit rates of each office's last quotation: an office's rates stay the same for
// hours, so most rows need not work them out again.
struct LastRates {
  struct Office {
    std::string Key, Buy, Sell;
    int QuotedPer = 1;
    std::optional<PerUnit> Rates;
  };
  std::vector<Office> Offices;
};

// The per-unit rates of a kept row (PerUnitOf), or none where its quotation is no rate;
// remembered per office in `last`.
const std::optional<PerUnit>& RatesOfRow(LastRates& last, const StoredRow& row);

// The rows written so far, and the last rates of each office.
struct HistoryWriter {
  HistoryFormat Format = HistoryFormat::Text;
  size_t Rows = 0;
  LastRates Last;
  // The text's " per 100" of the last row quoted for more than one unit, translated once.
  int PerUnits = 0;
  std::string PerText;
};

// What goes before the first row (the header line, "[").
std::string HistoryHead(HistoryFormat format);

// Appends one row.
void AppendHistoryRow(HistoryWriter& writer, std::string& out, const StoredRow& row);

// What goes after the last row ("]" for JSON).
std::string HistoryTail(const HistoryWriter& writer);

}  // namespace ravo::rates
