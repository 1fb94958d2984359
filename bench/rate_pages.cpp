/*
 * Fills a table with numbered rate rows and has the page generator lay it out for the office that
 * the key finds.
 */
#include "rate_pages.h"

#include <vector>

#include "pages/rate_page.h"
#include "ravo/utilities/office_table.h"

namespace ravo::bench {

std::string MakeRatePage(std::string_view office, size_t bytes, int rows) {
  static const char* const kCodes[] = {"USD", "EUR", "GBP", "CHF", "CZK", "NOK", "SEK", "DKK"};
  const utilities::OfficeFacts* found = utilities::OfficeByKey(office);
  const utilities::OfficeFacts& o = found != nullptr ? *found : utilities::kOffices[0];
  std::vector<pages::RateRow> table;
  // A negative count cast to size_t would be huge, so nothing is reserved for it; the loop then
  // adds no rows either.
  table.reserve(rows > 0 ? static_cast<size_t>(rows) : 0);
  // With 40 rows, row 9 is EUR9 and the last is GBP, 439.10 and 449.90.
  for (int i = 0; i < rows; ++i) {
    // The wanted code (GBP) comes last, so every walk visits every row.
    table.push_back({i == rows - 1 ? "GBP" : kCodes[i % 8] + std::to_string(i), "waluta",
                     std::to_string(400 + i) + ".10", std::to_string(410 + i) + ".90"});
  }
  return pages::RatePage(*o.Page.Layout, table, pages::PageOfAtLeast(bytes));
}

}  // namespace ravo::bench
