// Rate pages in the shape of each named page layout (ravo/utilities/page_layouts.h), written by
// one generator per layout: the pages that the demo offices serve, that the tests read and that
// the benchmarks measure all come from here, so a page and the rules that read it cannot drift
// apart, and an office with an existing layout needs no page of its own.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "ravo/utilities/office_table.h"
#include "ravo/utilities/page_layouts.h"

namespace ravo::pages {

// One row of a rate table as the page writes it: the code (spaces and case as they stand), the
// currency's name, and the buy and sell texts.
struct RateRow {
  std::string Code;
  std::string Name;
  std::string Buy;
  std::string Sell;
};

// What stands around the rate table.
struct PageDress {
  bool Bare = false;        // the table alone in <html><body>: no head, heading or news
  std::string Title;        // the heading above the table (the office's name); none when empty
  size_t AtLeastBytes = 0;  // news blocks before and after the table until the page is this long
};

// The table alone; a whole page under a heading; a whole page of news around the table.
PageDress BarePage();
PageDress TitledPage(std::string title);
PageDress PageOfAtLeast(size_t bytes);

// Whether RatePage knows how to write pages of `layout`.
bool WritesLayout(const utilities::PageLayout& layout);

// A page whose rate table has the shape of `layout` and holds `rows` in order; the reader of
// that layout finds each row's code in it with the row's buy and sell texts. Empty for a layout
// that no generator writes (WritesLayout).
std::string RatePage(const utilities::PageLayout& layout, std::span<const RateRow> rows,
                     const PageDress& dress = {});

// A currency's rates in złoty per unit.
struct Rate {
  std::string Code;  // "EUR"
  std::string Name;  // "euro"
  double Buy = 0, Sell = 0;
};

// The rates as `office` quotes them: per 100 units with two decimals, or per unit with four.
std::vector<RateRow> QuotedRows(const utilities::OfficeFacts& office, std::span<const Rate> rates);

// The office's rate page: its layout, its quotation.
std::string OfficePage(const utilities::OfficeFacts& office, std::span<const Rate> rates,
                       const PageDress& dress = {});

}  // namespace ravo::pages
