// The fields of one reading, listed once, and the formats that write them: a JSON object (of a
// reading just taken, pretty or on one line, and of a kept row, which has fewer fields) and a
// CSV row of the history. A field that a format shows is added here, and every format has it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reading.h"

namespace ravo::rates {

// What the formats write of one reading: a reading just taken (ReadingRecordOf) or a kept row
// (history_output.h). The texts stay valid while the record is written.
struct ReadingRecord {
  std::string_view Office, Currency;
  std::string Url;     // a password in it hidden; a reading just taken only
  int HttpStatus = 0;  // 0: no response came
  bool Answered = false;
  std::string_view Buy, Sell;  // as quoted, when it answered
  int QuotedPer = 1;
  const PerUnit* Rates = nullptr;  // none when it failed or its quotation is no rate
  bool BestBuy = false, BestSell = false;
  std::string Amount;                   // with --amount: "500 EUR"; else empty
  const Exchange* Exchanged = nullptr;  // what it comes to, where there are rates
  std::optional<std::string_view> Error;
  std::optional<ErrorKind> Kind;
  int64_t FetchedAt = 0;  // microseconds since 1970-01-01 UTC
};

ReadingRecord ReadingRecordOf(const Assessed& a, const std::optional<Amount>& amount);

// Which records a field belongs to.
enum FieldOf : unsigned {
  OfReading = 1,  // a reading just taken (--json, a watch's JSON Lines)
  OfKept = 2,     // a kept row (history --json)
};

// A JSON string of `text`: bytes that are not UTF-8 as U+FFFD, controls (C0, DEL, C1) and the
// bidirectional controls as \u escapes.
void AppendJsonString(std::string& out, std::string_view text);

// The record as one JSON object of the fields of `of`: on one line (`indent` < 0), or
// pretty-printed with each field on a line of its own, `indent` blanks before the braces.
void AppendJsonObject(std::string& out, const ReadingRecord& record, FieldOf of, int indent = -1);

// The history's CSV: its header line and one row, in the columns' order; each line ends in CR LF.
std::string CsvHeader();
void AppendCsvRow(std::string& out, const ReadingRecord& record);

// A CSV field: quoted when it holds a comma, a quote or a line end, its quotes doubled; its
// controls as visible escapes, like every text for a terminal; a ' before a text that a
// spreadsheet would take for a formula.
void AppendCsvField(std::string& out, std::string_view raw);

}  // namespace ravo::rates
