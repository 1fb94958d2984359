/*
 * Compares two ways to the same rates: a reader that fetches the body from the server over HTTP,
 * and the office's page reader given the same bytes directly. The body is set on the server before
 * the loop, so each reader in turn is served the same one.
 */
#include <chrono>

#include "fuzzing/checks.h"
#include "ravo/fetching_data/pages.h"

namespace ravo::testing {
namespace {

std::string Describe(const base::Result<utilities::ExchangeRates>& outcome) {
  return outcome.Ok() ? outcome.Value.BuyRate + " / " + outcome.Value.SellRate
                      : outcome.Error->Text;
}

// A parse stopped by the clock or the memory: its time differs between two readings.
bool Stopped(const base::Result<utilities::ExchangeRates>& outcome) {
  return !outcome.Ok() && (outcome.Error->Text.find("time limit") != std::string::npos ||
                           outcome.Error->Text.find("out of memory") != std::string::npos);
}

}  // namespace

std::string CheckReaders(std::string_view body, BodyServer& server) {
  SetBody(server, body);
  const char* const codes[] = {"EUR", "USD", "GBP"};
  // The length picks the code, so an input gets the same currency on every run: 7 bytes give 7 % 3
  // = 1, USD.
  const std::string_view currency = codes[body.size() % 3];
  for (const ReaderCase& reader : kReaders) {
    const auto fetched = reader.Read(base::NewDeadline(reader.Office.Deadline),
                                     BodyServerUrl(server, reader.Path), currency);
    std::string broken = CheckOutcome(reader, currency, fetched);
    const auto direct = fetching_data::ReadRatePage(
        reader.Office.Page, body, base::Clock::now() + std::chrono::seconds(10), currency);
    // A stop on either side depends on the run, not on the bytes, so such a pair is not compared.
    // A rule already broken keeps its own message.
    if (broken.empty() && !Stopped(fetched) && !Stopped(direct) &&
        Describe(fetched) != Describe(direct))
      broken = "over HTTP [" + Describe(fetched) + "], read directly [" + Describe(direct) + "]";
    if (!broken.empty())
      return std::string(reader.Office.Key) + " [" + std::string(currency) + "]: " + broken;
  }
  return {};
}

}  // namespace ravo::testing
