#include "history_output.h"

#include <charconv>
#include <cmath>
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
  static const size_t width = [] {
    size_t w = WidthOf("office");
    for (const utilities::OfficeFacts& o : utilities::kOffices) w = std::max(w, WidthOf(o.Key));
    return w;
  }();
  return width;
}

// TerminalText, without its work for the common text of printable ASCII.
void AppendForTerminal(std::string& out, std::string_view text) {
  const bool plain =
      std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
  if (plain)
    out += text;
  else
    out += base::TerminalText(text);
}

// `text`, then blanks up to `width`, and at least two: a rate wider than its column pushes the
// next one on rather than running into it ("425000.000  4.310", never "425000.0004.310").
void AppendPadded(std::string& out, std::string_view text, size_t width) {
  out += text;
  const size_t w = WidthOf(text);
  out.append(w + 2 <= width ? width - w : 2, ' ');
}

}  // namespace

const std::optional<PerUnit>& RatesOfRow(LastRates& last, const StoredRow& row) {
  auto office = std::find_if(last.Offices.begin(), last.Offices.end(),
                             [&](const LastRates::Office& o) { return o.Key == row.Office; });
  if (office == last.Offices.end()) {
    last.Offices.push_back({std::string(row.Office), "", "", 0, std::nullopt});
    office = last.Offices.end() - 1;
  } else if (office->Buy == row.Buy && office->Sell == row.Sell &&
             office->QuotedPer == row.QuotedPer) {
    return office->Rates;
  }
  office->Buy = row.Buy;
  office->Sell = row.Sell;
  office->QuotedPer = row.QuotedPer;
  office->Rates = PerUnitOf({office->Buy, office->Sell}, row.QuotedPer == 100, last.Texts);
  return office->Rates;
}

namespace {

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

// A finite number in its shortest text; the caller writes none for an infinity or NaN, which
// JSON cannot hold (the rule gives none).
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
  if (value && std::isfinite(*value))
    AppendNumber(out, *value);
  else
    out += "null";
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view raw) {
  std::string text;
  AppendForTerminal(text, raw);
  // What a spreadsheet reads as a formula (OWASP's list of CSV injection): shown as text with a
  // ' before it, which the spreadsheet does not show.
  const bool formula =
      !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
  if (formula) text.insert(0, 1, '\'');
  if (!formula && text.find_first_of(",\"\r\n") == std::string::npos) {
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

void AppendHistoryRow(HistoryWriter& writer, std::string& out, const StoredRow& row) {
  const bool first = writer.Rows++ == 0;
  const std::optional<PerUnit>& rates = RatesOfRow(writer.Last, row);
  const utilities::PerUnitRates* perUnit = rates ? &rates->Texts : nullptr;
  switch (writer.Format) {
    case HistoryFormat::Text: {
      AppendLocalDateTimeMicros(out, row.ReadAt);
      out += "  ";
      const size_t officeStart = out.size();
      AppendForTerminal(out, row.Office);
      const size_t officeWidth = WidthOf(std::string_view(out).substr(officeStart));
      out.append(officeWidth + 2 <= OfficeWidth() + 2 ? OfficeWidth() + 2 - officeWidth : 2, ' ');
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
      AppendJsonNumberOrNull(out, rates ? std::optional(rates->Buy) : std::nullopt);
      out += ",\"sellPerUnitValue\":";
      AppendJsonNumberOrNull(out, rates ? std::optional(rates->Sell) : std::nullopt);
      out += ",\"fetchedAt\":\"";
      AppendRfc3339Micros(out, row.ReadAt);
      out += "\"}";
      return;
    }
    case HistoryFormat::Csv:
      AppendRfc3339Micros(out, row.ReadAt);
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
      if (rates && std::isfinite(rates->Buy)) AppendNumber(out, rates->Buy);
      out += ',';
      if (rates && std::isfinite(rates->Sell)) AppendNumber(out, rates->Sell);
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
