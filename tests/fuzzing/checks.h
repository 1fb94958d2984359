// What the fuzz targets require of every input, as functions, so that the inputs the fuzzers
// once found run through the same checks in the test suite. Each returns what went wrong, or an
// empty text when the input was handled soundly.
#pragma once

#include <string>
#include <string_view>

#include "base/failure.h"
#include "fetching/readers.h"
#include "html/document.h"
#include "html/selector.h"
#include "ravo/utilities/records.h"
#include "support/body_server.h"

namespace ravo::testing {

// A reader's outcome for `currency`: a success has both rates, trimmed; a failure has neither,
// and its text is the office's fetch or parse text or its not-found text for `currency`.
std::string CheckOutcome(const ReaderCase& reader, std::string_view currency,
                         const base::Result<utilities::ExchangeRates>& outcome);

// Parses `page` and walks each office's rate table for EUR and for a currency cut from the page
// itself, checking each outcome; then queries the page with the readers' selectors and a few
// that walk siblings, checking each query as CheckQuery does.
std::string CheckPage(std::string_view page);

// A query over `page` lists exactly the elements that match `selector` on their own, each once,
// in document order.
std::string CheckQuery(const html::Document& page, const html::Selector& selector);

// Compiles `text` as a selector: a failure must say why; a compiled selector's query over a
// sample page must pass CheckQuery.
std::string CheckSelector(std::string_view text);

// Serves `body` from `server` and lets every office's reader fetch it through the shared
// client: each outcome must pass CheckOutcome and equal what the office makes of the same bytes
// read without HTTP.
std::string CheckReaders(std::string_view body, BodyServer& server);

}  // namespace ravo::testing
