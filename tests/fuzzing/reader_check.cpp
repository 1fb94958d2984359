#include <chrono>

#include "fuzzing/checks.h"
#include "ravo/fetching_data/pages.h"

namespace ravo::testing {
namespace {

std::string describe(const ravo::Result<utilities::ExchangeRates>& outcome) {
  return outcome.Ok() ? outcome.Value.BuyRate + " / " + outcome.Value.SellRate
                      : outcome.Error->Text;
}

// A parse stopped by the clock or the memory: its time differs between two readings.
bool stopped(const ravo::Result<utilities::ExchangeRates>& outcome) {
  return !outcome.Ok() && (outcome.Error->Text.find("time limit") != std::string::npos ||
                           outcome.Error->Text.find("out of memory") != std::string::npos);
}

}  // namespace

std::string CheckReaders(std::string_view body, BodyServer& server) {
  using fetching_data::Office;
  SetBody(server, body);
  const char* const codes[] = {"EUR", "USD", "GBP"};
  const std::string_view currency = codes[body.size() % 3];
  const Office offices[] = {Office::Tadek, Office::Kwadrat, Office::Supersam};
  for (size_t i = 0; i < 3; ++i) {
    const ReaderCase& reader = Readers[i];
    const auto fetched = reader.Fetch(ravo::NewDeadline(reader.Deadline),
                                      BodyServerUrl(server, reader.Path), currency);
    std::string broken = CheckOutcome(reader, currency, fetched);
    const auto direct = fetching_data::ReadRatePage(
        offices[i], body, Clock::now() + std::chrono::seconds(10), currency);
    if (broken.empty() && !stopped(fetched) && !stopped(direct) &&
        describe(fetched) != describe(direct)) {
      broken = "over HTTP [" + describe(fetched) + "], read directly [" + describe(direct) + "]";
    }
    if (!broken.empty())
      return std::string(reader.Name) + " [" + std::string(currency) + "]: " + broken;
  }
  return {};
}

}  // namespace ravo::testing
