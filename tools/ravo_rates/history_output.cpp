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

size_t OfficeWidth() {
  size_t width = WidthOf("office");
  for (const utilities::OfficeFacts& o : utilities::kOffices)
    width = std::max(width, WidthOf(o.Key));
  return width;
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
  out += base::JsonWithoutControls(
      nlohmann::json(std::string(text))
          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AppendNumber(std::string& out, double value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  out.append(text, ec == std::errc() ? end : text);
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
  const std::string text = base::TerminalText(raw);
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

void AppendHistoryRow(std::string& out, const StoredRow& row, HistoryFormat format, bool first) {
  const Clock::time_point at = TimeOfMicros(row.ReadAt);
  const bool per100 = row.QuotedPer == 100;
  switch (format) {
    case HistoryFormat::Text: {
      const base::Result<utilities::PerUnitRates> perUnit =
          utilities::PerUnitRatesOf({std::string(row.Buy), std::string(row.Sell)}, per100);
      out += LocalDateTime(at);
      out += "  ";
      out += PaddedTo(base::TerminalText(row.Office), OfficeWidth() + 2);
      out += PaddedTo(perUnit.Ok() ? perUnit.Value.Buy : "-", kRateWidth + 2);
      out += PaddedTo(perUnit.Ok() ? perUnit.Value.Sell : "-", kRateWidth + 2);
      out += base::TerminalText(row.Buy);
      out += " / ";
      out += base::TerminalText(row.Sell);
      if (row.QuotedPer != 1) out += " per " + std::to_string(row.QuotedPer);
      out += '\n';
      return;
    }
    case HistoryFormat::Json: {
      const base::Result<utilities::PerUnitRates> perUnit =
          utilities::PerUnitRatesOf({std::string(row.Buy), std::string(row.Sell)}, per100);
      out += first ? "\n" : ",\n";
      out += "{\"office\":";
      AppendJsonString(out, row.Office);
      out += ",\"currency\":";
      AppendJsonString(out, row.Currency);
      out += ",\"buy\":";
      AppendJsonString(out, row.Buy);
      out += ",\"sell\":";
      AppendJsonString(out, row.Sell);
      out += ",\"quotedPer\":" + std::to_string(row.QuotedPer);
      out += ",\"buyPerUnit\":";
      out += perUnit.Ok() ? "\"" + perUnit.Value.Buy + "\"" : "null";
      out += ",\"sellPerUnit\":";
      out += perUnit.Ok() ? "\"" + perUnit.Value.Sell + "\"" : "null";
      out += ",\"buyPerUnitValue\":";
      AppendJsonNumberOrNull(out, row.BuyPerUnit);
      out += ",\"sellPerUnitValue\":";
      AppendJsonNumberOrNull(out, row.SellPerUnit);
      out += ",\"fetchedAt\":\"" + Rfc3339(at) + "\"}";
      return;
    }
    case HistoryFormat::Csv:
      out += Rfc3339(at);
      out += ',';
      AppendCsvField(out, row.Office);
      out += ',';
      AppendCsvField(out, row.Currency);
      out += ',';
      AppendCsvField(out, row.Buy);
      out += ',';
      AppendCsvField(out, row.Sell);
      out += ',' + std::to_string(row.QuotedPer) + ',';
      if (row.BuyPerUnit) AppendNumber(out, *row.BuyPerUnit);
      out += ',';
      if (row.SellPerUnit) AppendNumber(out, *row.SellPerUnit);
      out += "\r\n";
      return;
    case HistoryFormat::Plot:
      return;
  }
}

std::string HistoryTail(HistoryFormat format, bool anyRows) {
  if (format == HistoryFormat::Json) return anyRows ? "\n]\n" : "]\n";
  return "";
}

}  // namespace ravo::rates
