// What ravo-rates read from one office, and the two ways it writes it: aligned text lines for
// a terminal, JSON for scripts.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/failure.h"
#include "ravo/utilities/offices.h"
#include "ravo/utilities/records.h"

namespace ravo::rates {

struct Reading {
  const utilities::OfficeFacts* Office = nullptr;
  std::string Currency;  // as given on the command line
  std::string Url;       // the address that was fetched
  base::Result<utilities::ExchangeRates> Rates;
  std::chrono::system_clock::time_point FetchedAt;  // when the reader returned
};

// Reads one office's page for `currency` with the office's deadline.
Reading ReadOffice(const utilities::OfficeFacts& office, std::string url, std::string currency);

// One office that answered: "buy TEXT\nsell TEXT\n" (the texts as read). Otherwise one line per
// office: its key, then "buy TEXT  sell TEXT" or its failure text, the columns aligned.
std::string TextOf(const std::vector<Reading>& readings);

// One JSON object per reading (an array when `asArray`), with the texts as read, the per-unit
// values as the rate panel writes them, the failure text or null, and the time of the fetch in
// RFC 3339 (UTC). Bytes that are not UTF-8 (which the readers keep) come out as U+FFFD.
std::string JsonOf(const std::vector<Reading>& readings, bool asArray);

}  // namespace ravo::rates
