// What ravo-rates read from an office, and what it makes of it: the rates per unit as texts (as
// the window shows them) and as numbers, the kind of a failure, and which office pays best.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "rate_rule.h"
#include "ravo/utilities/offices.h"
#include "ravo/utilities/rate_format.h"
#include "ravo/utilities/records.h"

namespace ravo::rates {

struct Reading {
  const utilities::OfficeFacts* Office = nullptr;
  std::string Currency;  // as read: the command line's, in capitals
  std::string Url;       // the address that was fetched
  base::Result<utilities::ExchangeRates> Rates;
  std::chrono::system_clock::time_point FetchedAt;  // when the reader returned
  int HttpStatus = 0;            // the final response's status code; 0 when none came
  bool LeftThisMachine = false;  // a request went to an address that is not loopback
};

// Reads one office's page for `currency` by its page rules, with its deadline.
Reading ReadOffice(const utilities::OfficeFacts& office, std::string url, std::string currency);

// Reads the offices at the same time, each on its own thread with its own deadline, through the
// one client; the readings come back in the order of `offices`.
std::vector<Reading> ReadOffices(std::span<const utilities::OfficeFacts* const> offices,
                                 const utilities::OfficeUrls& urls, const std::string& currency);

// How many units an office's quotation is for: 100 or 1.
int QuotedPer(const utilities::OfficeFacts& office);

// Which step of the reader failed, as the failure itself says where it was made
// (base::FailureKind): the page could not be fetched (or not whole), it could not be read, or it
// lists no such currency. A failure that tells no kind counts as a fetch: no page was read.
enum class ErrorKind { Fetch, Parse, NotFound };
std::string_view NameOf(ErrorKind kind);
ErrorKind ErrorKindOf(const base::Failure& failure);

// Whether a final response's status code is an error's: anything but 2xx. A page that came with
// it is read as any other, but its rates count for nothing (never best, never meeting a
// threshold, never kept). 0 (no response) is none.
bool IsErrorStatus(int httpStatus);

// The per-unit facts of rates as an office quoted them: the window's texts with three decimals
// and the exact numbers. Both sides or neither: a pair whose either side is no rate by
// ravo-rates' rule (rate_rule.h), or that the window cannot show, has no rates.
struct PerUnit {
  utilities::PerUnitRates Texts;
  double Buy = 0, Sell = 0;
};
// Without `withTexts` the window's texts are left empty: for the numbers alone, which cost less.
std::optional<PerUnit> PerUnitOf(const utilities::ExchangeRates& rates, bool quotedPer100,
                                 bool withTexts = true);

// A reading with what is made of it. `BestBuy` marks the highest buy rate per unit of the
// readings taken together (where to sell the currency), `BestSell` the lowest sell rate (where
// to buy it); ties mark each, and a reading whose rates do not count is never best.
struct Assessed {
  const Reading* Of = nullptr;
  std::optional<PerUnit> Rates;  // none when the reading failed or its quotation is no rate
  std::optional<ErrorKind> Error;
  bool ErrorStatus = false;  // the page came with an error status (IsErrorStatus)
  bool BestBuy = false;
  bool BestSell = false;
  // Its rates count: it has rates, from a page that came with a success status. Only such a
  // reading is best, meets a threshold or is kept, and a command answers with status 0 only when
  // every reading counts.
  bool Counts() const { return Rates.has_value() && !ErrorStatus; }
};
std::vector<Assessed> Assess(std::span<const Reading> readings);

}  // namespace ravo::rates
