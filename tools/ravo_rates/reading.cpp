#include "reading.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>

#include "base/redact.h"
#include "base/terminal_text.h"
#include "ravo/fetching_data/fetchers.h"
#include "ravo/fetching_data/http_client.h"
#include "ravo/utilities/rate_format.h"

namespace ravo::rates {
namespace {

// Characters, not bytes, so that a rate or a failure text in UTF-8 keeps the columns straight.
// The texts are TerminalText's: valid UTF-8.
size_t WidthOf(std::string_view text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(),
      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string PaddedTo(std::string text, size_t width) {
  const size_t w = WidthOf(text);
  if (w < width) text.append(width - w, ' ');
  return text;
}

std::string Rfc3339(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
#if defined(_WIN32)
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// One office's line of text output, every text made safe for a terminal.
struct Row {
  std::string Office;
  std::string Buy, Sell;              // per unit as the window shows them, or "-"
  std::string QuotedBuy, QuotedSell;  // as the page writes them
  std::string Per;                    // " per 100" for an office that quotes per 100 units
  std::optional<std::string> Failure;
};

Row RowOf(const Reading& r) {
  Row row;
  row.Office = base::TerminalText(r.Office->Key);
  if (!r.Rates.Ok()) {
    row.Failure = base::TerminalText(r.Rates.Error->Text);
    return row;
  }
  const utilities::ExchangeRates& rates = r.Rates.Value;
  const base::Result<utilities::PerUnitRates> perUnit =
      utilities::PerUnitRatesOf(rates, r.Office->QuotedPer100);
  row.Buy = perUnit.Ok() ? perUnit.Value.Buy : "-";
  row.Sell = perUnit.Ok() ? perUnit.Value.Sell : "-";
  row.QuotedBuy = base::TerminalText(rates.BuyRate);
  row.QuotedSell = base::TerminalText(rates.SellRate);
  if (r.Office->QuotedPer100) row.Per = " per 100";
  return row;
}

nlohmann::ordered_json TextOrNull(bool present, const std::string& text) {
  return present ? nlohmann::ordered_json(text) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json JsonObjectOf(const Reading& r) {
  const bool ok = r.Rates.Ok();
  base::Result<utilities::PerUnitRates> perUnit;
  if (ok) perUnit = utilities::PerUnitRatesOf(r.Rates.Value, r.Office->QuotedPer100);
  const bool readable = ok && perUnit.Ok();
  nlohmann::ordered_json o;
  o["office"] = std::string(r.Office->Key);
  o["currency"] = r.Currency;
  o["url"] = base::RedactedUrl(r.Url);  // a password on the command line stays hidden
  o["buy"] = TextOrNull(ok, r.Rates.Value.BuyRate);
  o["sell"] = TextOrNull(ok, r.Rates.Value.SellRate);
  o["buyPerUnit"] = TextOrNull(readable, perUnit.Value.Buy);
  o["sellPerUnit"] = TextOrNull(readable, perUnit.Value.Sell);
  o["error"] = ok ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.Rates.Error->Text);
  o["fetchedAt"] = Rfc3339(r.FetchedAt);
  return o;
}

}  // namespace

Reading ReadOffice(const utilities::OfficeFacts& office, std::string url, std::string currency) {
  Reading r;
  r.Office = &office;
  r.Url = std::move(url);
  r.Currency = std::move(currency);
  const base::Deadline deadline = base::NewDeadline(office.Deadline);
  // An office left at its placeholder is not fetched: the failure says how to set its host.
  if (std::optional<base::Failure> noHost = utilities::NoHostFailure(r.Url))
    r.Rates.Error = std::move(noHost);
  else
    r.Rates = fetching_data::FetchRates(office.Page, deadline, r.Url, r.Currency);
  base::ReleaseDeadline(deadline);
  r.FetchedAt = std::chrono::system_clock::now();
  return r;
}

std::string TextOf(const std::vector<Reading>& readings) {
  if (readings.size() == 1 && readings[0].Rates.Ok()) {
    const Row row = RowOf(readings[0]);
    const size_t width = std::max(WidthOf(row.Buy), WidthOf(row.Sell)) + 2;
    return "buy   " + PaddedTo(row.Buy, width) + "as quoted " + row.QuotedBuy + row.Per + "\n" +
           "sell  " + PaddedTo(row.Sell, width) + "as quoted " + row.QuotedSell + row.Per + "\n";
  }
  std::vector<Row> rows;
  rows.reserve(readings.size());
  for (const Reading& r : readings) rows.push_back(RowOf(r));
  Row header{"office", "buy", "sell", "", "", "", std::nullopt};
  size_t officeWidth = WidthOf(header.Office), buyWidth = WidthOf(header.Buy),
         sellWidth = WidthOf(header.Sell);
  for (const Row& row : rows) {
    officeWidth = std::max(officeWidth, WidthOf(row.Office));
    if (row.Failure) continue;
    buyWidth = std::max(buyWidth, WidthOf(row.Buy));
    sellWidth = std::max(sellWidth, WidthOf(row.Sell));
  }
  auto line = [&](const Row& row, const std::string& quoted) {
    std::string text = PaddedTo(row.Office, officeWidth + 2);
    if (row.Failure) return text + *row.Failure + "\n";
    return text + PaddedTo(row.Buy, buyWidth + 2) + PaddedTo(row.Sell, sellWidth + 2) + quoted +
           "\n";
  };
  std::string out = line(header, "as quoted");
  for (const Row& row : rows) out += line(row, row.QuotedBuy + " / " + row.QuotedSell + row.Per);
  return out;
}

std::string JsonOf(const std::vector<Reading>& readings, bool asArray) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::array();
  for (const Reading& r : readings) doc.push_back(JsonObjectOf(r));
  if (!asArray) doc = doc.at(0);
  return base::JsonWithoutControls(
             doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)) +
         "\n";
}

}  // namespace ravo::rates
