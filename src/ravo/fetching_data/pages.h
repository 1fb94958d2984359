// The page-reading half of the office reader: given an office's page rules (office_table.h) and
// its rate page, find the row of one currency and cut out its buy and sell texts. The HTTP half
// lives beside it and hands the body it read to ReadRatePage.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/deadline.h"
#include "base/failure.h"
#include "ravo/utilities/office_table.h"
#include "ravo/utilities/records.h"

namespace html {
struct Document;
}

namespace ravo::fetching_data {

// A currency's row as the page states it: its rates and, where the layout reads one
// (page_layouts.h), the first word of the text that states its unit ("100"); empty where the
// page states none.
struct RowRates {
  utilities::ExchangeRates Rates;
  std::string Unit;
};

// A failure of the whole page (it did not come, or could not be read) as the outcome of each of
// `count` currencies.
std::vector<base::Result<RowRates>> EveryCurrency(size_t count, const base::Failure& failure);

// One currency's outcome as the one-currency readers give it: its rates, without the unit.
base::Result<utilities::ExchangeRates> RatesOnly(base::Result<RowRates>&& found);

// Finds `currency` in an office's rate table of a parsed page: forms the target code, walks the
// rows that the layout's selector picks in document order and applies its row rule. Fails
// with the office's not-found text when no row gives both a buy and a sell text. A walk still
// running at `deadline` (a page of thousands of tables nested in each other's cells, whose rows
// each hold the rest of the page) stops and fails with the office's parse text, and so does a
// walk whose texts would take more than the document leaves of its memory limit. A selector of
// the layout that does not compile, a fault of the office table that its tests catch, fails with
// the office's parse text naming it; so do rules without a layout.
base::Result<utilities::ExchangeRates> WalkRateTable(
    const utilities::PageRules& page, const html::Document& document, std::string_view currency,
    base::Clock::time_point deadline = base::Clock::time_point::max());

// Finds each of `currencies` as WalkRateTable finds one, in one walk of the page, with the unit
// of its row: one outcome per currency, in their order. What ends the walk (the deadline, the
// memory limit, a selector that does not compile) is every currency's failure.
std::vector<base::Result<RowRates>> WalkRateTableFor(
    const utilities::PageRules& page, const html::Document& document,
    std::span<const std::string> currencies,
    base::Clock::time_point deadline = base::Clock::time_point::max());

// Parses `body` and walks it as WalkRateTable does. A parse still running at `deadline` or past
// the document's memory limit (html/document.h) is abandoned and fails with the office's parse
// text wrapping the reason; so does a walk whose texts would pass what the limit leaves. The
// process reads one page at a time, so that its documents together stay within one limit: a
// read waits for the one before it, and fails with the parse text if that takes it past
// `deadline`.
base::Result<utilities::ExchangeRates> ReadRatePage(const utilities::PageRules& page,
                                                    std::string_view body,
                                                    base::Clock::time_point deadline,
                                                    std::string_view currency);
// The same for a body that the caller gives up: the document keeps it instead of a copy, so the
// page is held once while it is read.
base::Result<utilities::ExchangeRates> ReadRatePage(const utilities::PageRules& page,
                                                    std::string&& body,
                                                    base::Clock::time_point deadline,
                                                    std::string_view currency);

// The same for several currencies: the page parsed once and walked once (WalkRateTableFor); a
// failure to parse it is every currency's.
std::vector<base::Result<RowRates>> ReadRatePageFor(const utilities::PageRules& page,
                                                    std::string&& body,
                                                    base::Clock::time_point deadline,
                                                    std::span<const std::string> currencies);

}  // namespace ravo::fetching_data
