// The office reader. It sends one GET for an office's rate page through the shared client,
// reads the whole body within the time bound and cuts the buy and sell texts of one currency out
// of the page's rate table by the office's page rules, or fails with the office's texts.
#pragma once

#include <string_view>

#include "base/deadline.h"
#include "base/failure.h"
#include "ravo/utilities/office_table.h"
#include "ravo/utilities/records.h"

namespace ravo::fetching_data {

// Any office's page, read by its rules (office_table.h).
base::Result<utilities::ExchangeRates> FetchRates(const utilities::PageRules& page,
                                                  const base::Deadline& deadline,
                                                  std::string_view url, std::string_view currency);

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
