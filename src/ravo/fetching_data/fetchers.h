// The office reader. It sends one GET for an office's rate page through the shared client,
// reads the whole body within the time bound and cuts the buy and sell texts of one currency out
// of the page's rate table by the office's page rules, or fails with the office's texts.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/deadline.h"
#include "base/failure.h"
#include "ravo/fetching_data/pages.h"
#include "ravo/utilities/office_table.h"
#include "ravo/utilities/records.h"

namespace ravo::fetching_data {

// Any office's page, read by its rules (office_table.h). A failure's kind (base::FailureKind)
// says which step failed, whatever its text: Fetch when the page did not come whole (no
// response, or its body cut short or given up: the time bound, the bound on bytes without any of
// the response, endless trailers), though the text of a failure after the headers is the
// office's parse text; Parse when what came could not be read as a page; NotFound when the page
// lists no such currency.
base::Result<utilities::ExchangeRates> FetchRates(const utilities::PageRules& page,
                                                  const base::Deadline& deadline,
                                                  std::string_view url, std::string_view currency);

// The same, with what the exchange told of the response beside the reader's result: a page
// that came with an error status is read as any other (the reader's result is the same), and
// the caller decides what its rates count for.
struct RatesReading {
  base::Result<utilities::ExchangeRates> Rates;
  int HttpStatus = 0;            // the final response's status code; 0 when none came
  bool LeftThisMachine = false;  // a request went to an address that is not loopback
};
RatesReading ReadRates(const utilities::PageRules& page, const base::Deadline& deadline,
                       std::string_view url, std::string_view currency);

// Several currencies from one fetch of the page: one outcome per currency, in their order, each
// with the unit its row states (RowRates); a failure to fetch or parse the page is every
// currency's.
struct CurrenciesReading {
  std::vector<base::Result<RowRates>> Rates;
  int HttpStatus = 0;
  bool LeftThisMachine = false;
};
CurrenciesReading ReadRatesOf(const utilities::PageRules& page, const base::Deadline& deadline,
                              std::string_view url, std::span<const std::string> currencies);

// The Tadek office's page.
base::Result<utilities::ExchangeRates> FetchRatesC1(const base::Deadline& deadline,
                                                    std::string_view url,
                                                    std::string_view currency);
// The Kwadrat office's page.
base::Result<utilities::ExchangeRates> FetchRatesC2(const base::Deadline& deadline,
                                                    std::string_view url,
                                                    std::string_view currency);
// The SuperSam office's page.
base::Result<utilities::ExchangeRates> FetchRatesC3(const base::Deadline& deadline,
                                                    std::string_view url,
                                                    std::string_view currency);

}  // namespace ravo::fetching_data
