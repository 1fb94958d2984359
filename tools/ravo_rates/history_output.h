// How `ravo-rates history` writes kept readings, a row at a time: aligned text lines for a
// terminal, a JSON array or CSV for scripts.
//
// Text, with the local time and the rates per unit as the window shows them:
//   time                 office    buy    sell   as quoted
//   2026-01-05 14:03:05  tadek     4.260  4.310  426.00 / 431.00 per 100
// JSON: an array of objects, one a line, with the fields of a reading that are kept (office,
// currency, buy, sell, quotedPer, buyPerUnit, sellPerUnit, buyPerUnitValue, sellPerUnitValue,
// fetchedAt).
// CSV (RFC 4180, with a header line): fetchedAt, office, currency, buy, sell, quotedPer,
// buyPerUnit, sellPerUnit; the per-unit rates as exact numbers, empty where there is none.
#pragma once

#include <string>

#include "arguments.h"
#include "history.h"

namespace ravo::rates {

// What goes before the first row (the header line, "[").
std::string HistoryHead(HistoryFormat format);

// Appends one row; `first` says whether it is the first row written.
void AppendHistoryRow(std::string& out, const StoredRow& row, HistoryFormat format, bool first);

// What goes after the last row ("]" for JSON).
std::string HistoryTail(HistoryFormat format, bool anyRows);

}  // namespace ravo::rates
