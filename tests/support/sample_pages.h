// Small rate pages that read successfully, for tests that exercise the transport: each office's
// page is written by its layout's generator (tools/pages), bare, with a USD and an EUR row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pages/rate_page.h"
#include "ravo/utilities/office_table.h"

namespace ravo::testing {

// The EUR rates that SamplePage quotes, per unit.
inline constexpr double kSampleEurBuy = 4.26, kSampleEurSell = 4.31;

// A bare page of `office` quoting USD and EUR (kSampleEurBuy, kSampleEurSell) as it quotes.
inline std::string SamplePage(const utilities::OfficeFacts& office) {
  const pages::Rate rates[] = {{"USD", "dolar", 3.98, 4.04},
                               {"EUR", "euro", kSampleEurBuy, kSampleEurSell}};
  return pages::OfficePage(office, rates, pages::BarePage());
}

// A bare page of the office with the key `office` holding `rows` as they stand.
inline std::string SamplePageOf(std::string_view office, const std::vector<pages::RateRow>& rows) {
  return pages::RatePage(*utilities::OfficeByKey(office)->Page.Layout, rows, pages::BarePage());
}

// Pages in the layouts of the offices that the readers are named after, for the tests that name
// their rates. Kwadrat's writes its codes in small letters, which its reader upper-cases.
inline const std::string kTadekPage = SamplePageOf(
    "tadek", {{"USD", "dolar", "398.50", "406.10"}, {"EUR", "euro", "428.40", "436.90"}});
inline const std::string kKwadratPage = SamplePageOf(
    "kwadrat", {{"usd", "dolar", "3.9500", "4.0500"}, {"eur", "euro", "4.2500", "4.3200"}});
inline const std::string kSupersamPage = SamplePageOf(
    "supersam", {{"USD", "dolar", "3.9800", "4.0400"}, {"EUR", "euro", "4.2600", "4.3100"}});

}  // namespace ravo::testing
