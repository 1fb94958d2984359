#include <chrono>

#include "fuzzing/checks.h"
#include "html/document.h"
#include "ravo/fetching_data/pages.h"

namespace ravo::testing {

std::string CheckPage(std::string_view page) {
  using fetching_data::Office;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  const auto parsed = html::Parse(page, deadline);
  if (!parsed.Ok()) {
    // Only the deadline and the memory stop a parse; no markup does.
    const std::string& text = parsed.Error->Text;
    return text.find("time limit") != std::string::npos ||
                   text.find("out of memory") != std::string::npos
               ? std::string()
               : "parse failure: " + text;
  }
  // The first bytes also serve as the currency, so odd currencies meet odd pages.
  const std::string_view odd = page.substr(0, page.size() % 5);
  const Office offices[] = {Office::Tadek, Office::Kwadrat, Office::Supersam};
  for (size_t i = 0; i < 3; ++i) {
    for (std::string_view currency : {std::string_view("EUR"), odd}) {
      const auto outcome =
          fetching_data::WalkRateTable(offices[i], *parsed.Value, currency, deadline);
      const std::string broken = CheckOutcome(Readers[i], currency, outcome);
      if (!broken.empty()) {
        return std::string(Readers[i].Name) + " [" + std::string(currency) + "]: " + broken;
      }
    }
  }
  return {};
}

}  // namespace ravo::testing
