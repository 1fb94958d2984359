#include "output.h"

#include <algorithm>
#include <optional>

#include "base/terminal_text.h"
#include "ravo/fetching_data/http_client.h"
#include "reading_fields.h"
#include "text_columns.h"
#include "times.h"

namespace ravo::rates {
namespace {

constexpr std::string_view kBestColour = "\x1b[1;32m";
constexpr std::string_view kFailureColour = "\x1b[31m";
constexpr std::string_view kPlain = "\x1b[0m";

// One office's text output, every text made safe for a terminal.
struct Row {
  std::string Office;
  std::string Buy, Sell;  // per unit as the window shows them, or "-"
  bool BestBuy = false, BestSell = false;
  std::string QuotedBuy, QuotedSell;  // as the page writes them
  std::string Per;                    // " per 100" for an office that quotes per 100 units
  std::string Status;                 // what an error status makes of the rates, or empty
  std::optional<std::string> Failure;
};

Row RowOf(const Assessed& a) {
  const Reading& r = *a.Of;
  Row row;
  row.Office = base::TerminalText(r.Office->Key);
  if (!r.Rates.Ok()) {
    row.Failure = base::TerminalText(r.Rates.Error->Text);
    return row;
  }
  row.Buy = a.Rates ? a.Rates->Texts.Buy : "-";
  row.Sell = a.Rates ? a.Rates->Texts.Sell : "-";
  row.BestBuy = a.BestBuy;
  row.BestSell = a.BestSell;
  row.QuotedBuy = base::TerminalText(r.Rates.Value.BuyRate);
  row.QuotedSell = base::TerminalText(r.Rates.Value.SellRate);
  if (r.Office->QuotedPer100) row.Per = " per 100";
  if (a.ErrorStatus) row.Status = ErrorStatusNote(r.HttpStatus);
  return row;
}

// After a row's quotation: its error status, when it has one.
std::string StatusSuffix(const Row& row) {
  return row.Status.empty() ? std::string() : "  (" + row.Status + ")";
}

// A rate with its best mark (or a blank in its place, so that marked and unmarked rates line
// up), padded to `width` characters, coloured when it is best and `colour`.
std::string RateCell(const std::string& rate, bool best, bool marks, size_t width, bool colour) {
  best = best && marks;
  const std::string text = rate + (best ? std::string(kBestMark) : marks ? " " : "");
  std::string padded = PaddedTo(text, width);
  if (!best || !colour) return padded;
  return std::string(kBestColour) + text + std::string(kPlain) + padded.substr(text.size());
}

std::string FailureText(const std::string& failure, bool colour) {
  if (!colour) return failure;
  return std::string(kFailureColour) + failure + std::string(kPlain);
}

}  // namespace

std::string ErrorStatusNote(int httpStatus) {
  return "HTTP status " + std::to_string(httpStatus) + ": an error page, whose rates do not count";
}

bool ColourWanted(bool toTerminal, const char* noColor) {
  return toTerminal && (noColor == nullptr || *noColor == '\0');
}

std::string TextOf(std::span<const Assessed> readings, bool colour) {
  if (readings.size() == 1 && readings[0].Of->Rates.Ok()) {
    const Row row = RowOf(readings[0]);
    const size_t width = std::max(WidthOf(row.Buy), WidthOf(row.Sell)) + 2;
    std::string out = "buy   " + PaddedTo(row.Buy, width) + "as quoted " + row.QuotedBuy + row.Per +
                      "\n" + "sell  " + PaddedTo(row.Sell, width) + "as quoted " + row.QuotedSell +
                      row.Per + "\n";
    if (!row.Status.empty()) out += row.Status + "\n";
    return out;
  }
  std::vector<Row> rows;
  rows.reserve(readings.size());
  for (const Assessed& a : readings) rows.push_back(RowOf(a));
  // Marks only where there is something to compare.
  const bool marks = readings.size() > 1;
  const size_t markWidth = marks ? kBestMark.size() : 0;
  size_t officeWidth = WidthOf("office"), buyWidth = WidthOf("buy"), sellWidth = WidthOf("sell");
  for (const Row& row : rows) {
    officeWidth = std::max(officeWidth, WidthOf(row.Office));
    if (row.Failure) continue;
    buyWidth = std::max(buyWidth, WidthOf(row.Buy) + markWidth);
    sellWidth = std::max(sellWidth, WidthOf(row.Sell) + markWidth);
  }
  std::string out = PaddedTo("office", officeWidth + 2) + PaddedTo("buy", buyWidth + 2) +
                    PaddedTo("sell", sellWidth + 2) + "as quoted\n";
  for (const Row& row : rows) {
    out += PaddedTo(row.Office, officeWidth + 2);
    if (row.Failure) {
      out += FailureText(*row.Failure, colour) + "\n";
      continue;
    }
    out += RateCell(row.Buy, row.BestBuy, marks, buyWidth + 2, colour);
    out += RateCell(row.Sell, row.BestSell, marks, sellWidth + 2, colour);
    out += row.QuotedBuy + " / " + row.QuotedSell + row.Per + StatusSuffix(row) + "\n";
  }
  return out;
}

std::string JsonOf(std::span<const Assessed> readings, bool asArray) {
  std::string out;
  if (!asArray) {
    AppendJsonObject(out, ReadingRecordOf(readings[0]), kOfReading, 0);
    return out + "\n";
  }
  out += '[';
  for (size_t i = 0; i < readings.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    AppendJsonObject(out, ReadingRecordOf(readings[i]), kOfReading, 2);
  }
  return out + (readings.empty() ? "]\n" : "\n]\n");
}

std::string JsonLineOf(const Assessed& reading) {
  std::string out;
  AppendJsonObject(out, ReadingRecordOf(reading), kOfReading);
  return out + "\n";
}

std::string WatchLineOf(const Assessed& reading, bool marks, bool colour) {
  const Row row = RowOf(reading);
  size_t officeWidth = 0;
  for (const utilities::OfficeFacts& o : utilities::kOffices)
    officeWidth = std::max(officeWidth, WidthOf(o.Key));
  std::string line =
      LocalDateTime(reading.Of->FetchedAt) + "  " + PaddedTo(row.Office, officeWidth + 2);
  if (row.Failure) return line + FailureText(*row.Failure, colour) + "\n";
  const size_t markWidth = marks ? kBestMark.size() : 0;
  line += "buy " + RateCell(row.Buy, row.BestBuy, marks, WidthOf(row.Buy) + markWidth + 2, colour);
  line +=
      "sell " + RateCell(row.Sell, row.BestSell, marks, WidthOf(row.Sell) + markWidth + 2, colour);
  return line + "as quoted " + row.QuotedBuy + " / " + row.QuotedSell + row.Per +
         StatusSuffix(row) + "\n";
}

}  // namespace ravo::rates
