// Shared by the page tests: a reader's outcome as one text, "buy/sell" or the failure's text.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "ravo/fetching_data/pages.h"

namespace ravo::testing {

inline std::string Read(fetching_data::Office office, std::string_view page,
                        std::string_view currency,
                        std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto result =
      fetching_data::ReadRatePage(office, page, base::Clock::now() + limit, currency);
  if (!result.Ok()) {
    return result.Value.BuyRate.empty() && result.Value.SellRate.empty()
               ? result.Error->Text
               : "failure with rates: " + result.Error->Text;
  }
  return result.Value.BuyRate + "/" + result.Value.SellRate;
}

}  // namespace ravo::testing
