#include "reading.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

#include "ravo/utilities/rate_format.h"

namespace ravo::rates {
namespace {

// Characters, not bytes, so that a rate or a failure text in UTF-8 keeps the columns straight.
size_t WidthOf(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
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
  o["url"] = r.Url;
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
  r.Rates = office.Read(deadline, r.Url, r.Currency);
  base::ReleaseDeadline(deadline);
  r.FetchedAt = std::chrono::system_clock::now();
  return r;
}

std::string TextOf(const std::vector<Reading>& readings) {
  if (readings.size() == 1 && readings[0].Rates.Ok()) {
    const utilities::ExchangeRates& rates = readings[0].Rates.Value;
    return "buy " + rates.BuyRate + "\nsell " + rates.SellRate + "\n";
  }
  size_t keyWidth = 0, buyWidth = 0;
  for (const Reading& r : readings) {
    keyWidth = std::max(keyWidth, WidthOf(r.Office->Key));
    if (r.Rates.Ok()) buyWidth = std::max(buyWidth, WidthOf(r.Rates.Value.BuyRate));
  }
  std::string out;
  for (const Reading& r : readings) {
    std::string line = PaddedTo(std::string(r.Office->Key), keyWidth + 2);
    if (r.Rates.Ok()) {
      line +=
          "buy " + PaddedTo(r.Rates.Value.BuyRate, buyWidth + 2) + "sell " + r.Rates.Value.SellRate;
    } else {
      line += r.Rates.Error->Text;
    }
    out += line + "\n";
  }
  return out;
}

std::string JsonOf(const std::vector<Reading>& readings, bool asArray) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::array();
  for (const Reading& r : readings) doc.push_back(JsonObjectOf(r));
  if (!asArray) doc = doc.at(0);
  return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace ravo::rates
