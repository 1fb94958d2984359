// Shared by the page tests: a reader's outcome as one text, "buy/sell" or the failure's text.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "ravo/fetching_data/pages.h"
#include "ravo/utilities/office_table.h"

namespace ravo::testing {

// The page rules of the office with the key `office`, from the office table.
inline const utilities::PageRules& PageOf(std::string_view office) {
  static const utilities::PageRules kNoOffice{};
  const utilities::OfficeFacts* found = utilities::OfficeByKey(office);
  return found ? found->Page : kNoOffice;
}

// Reads `page` by the rules `rules`.
inline std::string ReadBy(const utilities::PageRules& rules, std::string_view page,
                          std::string_view currency,
                          std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto result =
      fetching_data::ReadRatePage(rules, page, base::Clock::now() + limit, currency);
  if (!result.Ok()) {
    return result.Value.BuyRate.empty() && result.Value.SellRate.empty()
               ? result.Error->Text
               : "failure with rates: " + result.Error->Text;
  }
  return result.Value.BuyRate + "/" + result.Value.SellRate;
}

// Reads `page` by the rules of the office with the key `office` ("tadek", "kwadrat", ...).
inline std::string Read(std::string_view office, std::string_view page, std::string_view currency,
                        std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  if (!utilities::OfficeByKey(office)) return "no office " + std::string(office);
  return ReadBy(PageOf(office), page, currency, limit);
}

}  // namespace ravo::testing
