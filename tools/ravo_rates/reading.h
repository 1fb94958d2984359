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
  std::string Currency;  // as read: the command line's, in capitals
  std::string Url;       // the address that was fetched
  base::Result<utilities::ExchangeRates> Rates;
  std::chrono::system_clock::time_point FetchedAt;  // when the reader returned
};

// Reads one office's page for `currency` by its page rules, with its deadline.
Reading ReadOffice(const utilities::OfficeFacts& office, std::string url, std::string currency);

// For a terminal, with the rates per unit as the window shows them (three decimals, a quotation
// per 100 units divided by 100), "-" where a rate is no number, and the office's own quotation
// after them, labelled. Every text from a page, a server or the command line goes through
// TerminalText. One office that answered:
//   buy   4.260  as quoted 426.00 per 100
//   sell  4.310  as quoted 431.00 per 100
// Several offices: a header, then one line per office, with its failure text in place of the
// rates where it failed; the columns aligned:
//   office    buy    sell   as quoted
//   tadek     4.260  4.310  426.00 / 431.00 per 100
//   kwadrat   4.260  4.310  4.2600 / 4.3100
//   supersam  currency GBP not found
std::string TextOf(const std::vector<Reading>& readings);

// One JSON object per reading (an array when `asArray`), with the texts as read, the per-unit
// values as the rate panel writes them, the failure text or null, and the time of the fetch in
// RFC 3339 (UTC). Bytes that are not UTF-8 (which the readers keep) come out as U+FFFD; control
// characters (C0, DEL, C1) and bidirectional controls as \u escapes.
std::string JsonOf(const std::vector<Reading>& readings, bool asArray);

}  // namespace ravo::rates
