// Any bytes as an office page, read by each office's walk: no crash, no leak, no undefined
// behaviour, and every outcome is a pair of texts or a failure with empty texts.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/clock.h"
#include "ravo/fetching_data/pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using ravo::fetching_data::Office;
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  // The first bytes also serve as the currency, so odd currencies meet odd pages.
  const std::string_view currency = page.substr(0, size % 5);
  for (Office office : {Office::Tadek, Office::Kwadrat, Office::Supersam}) {
    for (std::string_view code : {std::string_view("EUR"), currency}) {
      const auto result = ravo::fetching_data::ReadRatePage(
          office, page, base::Clock::now() + std::chrono::seconds(5), code);
      const bool empty = result.Value.BuyRate.empty() || result.Value.SellRate.empty();
      if (result.Ok() == empty) {
        std::abort();
      }
    }
  }
  return 0;
}
