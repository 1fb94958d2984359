/*
 * Turns kept readings into text, JSON or CSV, appended a row at a time to a string that the caller
 * holds. HistoryHead goes first, then AppendHistoryRow for each row, then HistoryTail, the last
 * two with the same HistoryWriter, whose row count places the JSON commas and the closing bracket.
 * Text and JSON rows take their per-unit texts from PanelTexts, which works them out again only
 * when an office's quoted rates changed; CSV rows carry the stored numbers instead. For the Plot
 * format all three add nothing.
 */
#include "history_output.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "base/terminal_text.h"
#include "ravo/utilities/office_table.h"
#include "ravo/utilities/rate_format.h"
#include "text_columns.h"
#include "times.h"

namespace ravo::rates {
namespace {

constexpr size_t kTimeWidth = 19;  // "2026-01-05 14:03:05"
constexpr size_t kRateWidth = 5;   // "4.260"

// Rows go out one at a time, so the column cannot be measured from the rows to come: it fits the
// heading and every key of the office table, worked out at the first call and kept.
size_t OfficeWidth() {
  static const size_t width = [] {
    size_t w = WidthOf("office");
    for (const utilities::OfficeFacts& o : utilities::kOffices) w = std::max(w, WidthOf(o.Key));
    return w;
  }();
  return width;
}

// TerminalText, without its work for the common text of printable ASCII.
void AppendForTerminal(std::string& out, std::string_view text) {
  // Bytes from 0x80 up fail this test whether char is signed (they are negative) or not. An empty
  // text passes and adds nothing.
  const bool plain =
      std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
  if (plain)
    out += text;
  else
    out += base::TerminalText(text);
}

// Pads by WidthOf, not by bytes. A text that already fills `width` stays whole, with no space
// after it.
void AppendPadded(std::string& out, std::string_view text, size_t width) {
  out += text;
  const size_t w = WidthOf(text);
  if (w < width) out.append(width - w, ' ');
}

// The window's per-unit texts of the row's rates (PerUnitRatesOf), or none where they are no
// numbers; remembered per office.
const std::optional<utilities::PerUnitRates>& PanelTexts(HistoryWriter& writer,
                                                         const StoredRow& row) {
  // One entry per office, and the currency is not compared: the texts depend on nothing but the
  // two quoted rates and QuotedPer. The returned reference points into writer.Last, so it holds
  // only until the next call, which may overwrite the entry or move the vector.
  auto last =
      std::find_if(writer.Last.begin(), writer.Last.end(),
                   [&](const HistoryWriter::LastRates& l) { return l.Office == row.Office; });
  if (last == writer.Last.end()) {
    writer.Last.push_back({std::string(row.Office), "", "", 0, std::nullopt});
    last = writer.Last.end() - 1;
  } else if (last->Buy == row.Buy && last->Sell == row.Sell && last->QuotedPer == row.QuotedPer) {
    return last->Texts;
  }
  last->Buy = row.Buy;
  last->Sell = row.Sell;
  last->QuotedPer = row.QuotedPer;
  // A failure is remembered as well: an office that keeps quoting the same unreadable rate gets
  // the stored nullopt back without another try.
  base::Result<utilities::PerUnitRates> texts =
      utilities::PerUnitRatesOf({last->Buy, last->Sell}, row.QuotedPer == 100);
  last->Texts = texts.Ok() ? std::optional(std::move(texts.Value)) : std::nullopt;
  return last->Texts;
}

// A text that needs no escaping in JSON goes out as it is; anything else through the JSON
// writer, which escapes it and writes bytes that are not UTF-8 as U+FFFD.
void AppendJsonString(std::string& out, std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
  });
  if (plain) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  // The dumped string brings its own quotes. Without the `replace` handler, dump would throw on
  // bytes that are not UTF-8.
  out += base::JsonWithoutControls(
      nlohmann::json(std::string(text))
          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// to_chars writes the shortest digits that read back as the same double, with a point in any
// locale: 4.26 gives "4.26", not "4.2599999999999998".
void AppendNumber(std::string& out, double value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  out.append(text, ec == std::errc() ? end : text);
}

void AppendJsonString(std::string& out, const std::optional<std::string_view>& text) {
  if (text)
    AppendJsonString(out, *text);
  else
    out += "null";
}

void AppendJsonNumberOrNull(std::string& out, const std::optional<double>& value) {
  if (value)
    AppendNumber(out, *value);
  else
    out += "null";
}

// A CSV field: quoted when it holds a comma, a quote or a line end, its quotes doubled; its
// controls as visible escapes, like every text for a terminal.
void AppendCsvField(std::string& out, std::string_view raw) {
  // Escaping comes first, so that the choice to quote is made on the text that is really written.
  // For example, a "b", c goes out as "a ""b"", c".
  std::string text;
  AppendForTerminal(text, raw);
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string HistoryHead(HistoryFormat format) {
  switch (format) {
    case HistoryFormat::Json:
      // No line end here: the first row brings its own, so that a history without rows comes out
      // as "[]".
      return "[";
    case HistoryFormat::Csv:
      return "fetchedAt,office,currency,buy,sell,quotedPer,buyPerUnit,sellPerUnit\r\n";
    case HistoryFormat::Text:
      return PaddedTo("time", kTimeWidth + 2) + PaddedTo("office", OfficeWidth() + 2) +
             PaddedTo("buy", kRateWidth + 2) + PaddedTo("sell", kRateWidth + 2) + "as quoted\n";
    case HistoryFormat::Plot:
      break;
  }
  return "";
}

void AppendHistoryRow(HistoryWriter& writer, std::string& out, const StoredRow& row) {
  const Clock::time_point at = TimeOfMicros(row.ReadAt);
  // Taken before the count goes up, so it is true for the first row alone.
  const bool first = writer.Rows++ == 0;
  switch (writer.Format) {
    case HistoryFormat::Text: {
      const std::optional<utilities::PerUnitRates>& perUnit = PanelTexts(writer, row);
      AppendLocalDateTime(out, at);
      out += "  ";
      const size_t officeStart = out.size();
      AppendForTerminal(out, row.Office);
      // Measured on what was appended, since escapes can make the name longer than row.Office. The
      // test below also keeps the unsigned subtraction from wrapping round for a name wider than
      // the column.
      const size_t officeWidth = WidthOf(std::string_view(out).substr(officeStart));
      if (officeWidth < OfficeWidth() + 2) out.append(OfficeWidth() + 2 - officeWidth, ' ');
      AppendPadded(out, perUnit ? perUnit->Buy : "-", kRateWidth + 2);
      AppendPadded(out, perUnit ? perUnit->Sell : "-", kRateWidth + 2);
      AppendForTerminal(out, row.Buy);
      out += " / ";
      AppendForTerminal(out, row.Sell);
      if (row.QuotedPer != 1) out.append(" per ").append(std::to_string(row.QuotedPer));
      out += '\n';
      return;
    }
    case HistoryFormat::Json: {
      const std::optional<utilities::PerUnitRates>& perUnit = PanelTexts(writer, row);
      // The comma goes before a row, not after it, because nobody knows yet whether another row
      // follows.
      out += first ? "\n" : ",\n";
      out += "{\"office\":";
      AppendJsonString(out, row.Office);
      out += ",\"currency\":";
      AppendJsonString(out, row.Currency);
      out += ",\"buy\":";
      AppendJsonString(out, row.Buy);
      out += ",\"sell\":";
      AppendJsonString(out, row.Sell);
      out += ",\"quotedPer\":";
      out += std::to_string(row.QuotedPer);
      out += ",\"buyPerUnit\":";
      AppendJsonString(out, perUnit ? std::optional<std::string_view>(perUnit->Buy) : std::nullopt);
      out += ",\"sellPerUnit\":";
      AppendJsonString(out,
                       perUnit ? std::optional<std::string_view>(perUnit->Sell) : std::nullopt);
      out += ",\"buyPerUnitValue\":";
      AppendJsonNumberOrNull(out, row.BuyPerUnit);
      out += ",\"sellPerUnitValue\":";
      AppendJsonNumberOrNull(out, row.SellPerUnit);
      out += ",\"fetchedAt\":\"";
      AppendRfc3339(out, at);
      out += "\"}";
      return;
    }
    case HistoryFormat::Csv:
      AppendRfc3339(out, at);
      out += ',';
      AppendCsvField(out, row.Office);
      out += ',';
      AppendCsvField(out, row.Currency);
      out += ',';
      AppendCsvField(out, row.Buy);
      out += ',';
      AppendCsvField(out, row.Sell);
      out += ',';
      out += std::to_string(row.QuotedPer);
      out += ',';
      // A missing number leaves its field empty, but its comma is still written, so that each line
      // keeps the eight fields of the header.
      if (row.BuyPerUnit) AppendNumber(out, *row.BuyPerUnit);
      out += ',';
      if (row.SellPerUnit) AppendNumber(out, *row.SellPerUnit);
      out += "\r\n";
      return;
    case HistoryFormat::Plot:
      return;
  }
}

std::string HistoryTail(const HistoryWriter& writer) {
  if (writer.Format == HistoryFormat::Json) return writer.Rows > 0 ? "\n]\n" : "]\n";
  return "";
}

}  // namespace ravo::rates
