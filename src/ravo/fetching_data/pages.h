// The page-reading half of the three office readers: given an office and its rate page, find the
// row of one currency and cut out its buy and sell texts. The HTTP half lives beside it and hands
// the body it read to ReadRatePage.
#pragma once

#include <string>
#include <string_view>

#include "base/deadline.h"
#include "base/failure.h"
#include "ravo/utilities/records.h"

namespace html {
struct Document;
}

namespace ravo::fetching_data {

enum class Office { Tadek, Kwadrat, Supersam };

// An office's failure texts. `Fetch` and `Parse` wrap a cause ("%w"); `NotFound` names the
// currency as the caller passed it ("%s").
struct ReaderFormats {
  std::string_view Fetch;
  std::string_view Parse;
  std::string_view NotFound;
};

const ReaderFormats& FormatsOf(Office office);

// Finds `currency` in the office's rate table of a parsed page: forms the office's target code,
// walks the rows its selector picks in document order and applies its row rule. Fails with the
// office's not-found text when no row gives both a buy and a sell text. A walk still running at
// `deadline` (a page of thousands of tables nested in each other's cells, whose rows each hold
// the rest of the page) stops and fails with the office's parse text, and so does a walk whose
// texts would take more than the document leaves of its memory limit.
base::Result<utilities::ExchangeRates> WalkRateTable(
    Office office, const html::Document& document, std::string_view currency,
    base::Clock::time_point deadline = base::Clock::time_point::max());

// Parses `body` and walks it as WalkRateTable does. A parse still running at `deadline` or past
// the document's memory limit (html/document.h) is abandoned and fails with the office's parse
// text wrapping the reason; so does a walk whose texts would pass what the limit leaves.
base::Result<utilities::ExchangeRates> ReadRatePage(Office office, std::string_view body,
                                                    base::Clock::time_point deadline,
                                                    std::string_view currency);
// The same for a body that the caller gives up: the document keeps it instead of a copy, so the
// page is held once while it is read.
base::Result<utilities::ExchangeRates> ReadRatePage(Office office, std::string&& body,
                                                    base::Clock::time_point deadline,
                                                    std::string_view currency);

}  // namespace ravo::fetching_data
