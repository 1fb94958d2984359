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

#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "history.h"
#include "ravo/utilities/rate_format.h"

namespace ravo::rates {

// The rows written so far, and the window's per-unit texts of each office's last rates: an
// office's rates stay the same for hours, so most rows need not work them out again.
struct HistoryWriter {
  HistoryFormat Format = HistoryFormat::Text;
  size_t Rows = 0;
  struct LastRates {
    std::string Office, Buy, Sell;
    int QuotedPer = 1;
    std::optional<utilities::PerUnitRates> Texts;
  };
  std::vector<LastRates> Last;
};

// What goes before the first row (the header line, "[").
std::string HistoryHead(HistoryFormat format);

// Appends one row.
void AppendHistoryRow(HistoryWriter& writer, std::string& out, const StoredRow& row);

// What goes after the last row ("]" for JSON).
std::string HistoryTail(const HistoryWriter& writer);

}  // namespace ravo::rates
