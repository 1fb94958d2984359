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
};

// Reads one office's page for `currency` by its page rules, with its deadline.
Reading ReadOffice(const utilities::OfficeFacts& office, std::string url, std::string currency);

// Reads the offices at the same time, each on its own thread with its own deadline, through the
// one client; the readings come back in the order of `offices`.
std::vector<Reading> ReadOffices(std::span<const utilities::OfficeFacts* const> offices,
                                 const utilities::OfficeUrls& urls, const std::string& currency);

// How many units an office's quotation is for: 100 or 1.
int QuotedPer(const utilities::OfficeFacts& office);

// Which step of the reader failed, told by the office's failure formats: the page could not be
// fetched, it could not be read, or it lists no such currency.
enum class ErrorKind { Fetch, Parse, NotFound };
std::string_view NameOf(ErrorKind kind);
ErrorKind ErrorKindOf(const utilities::PageRules& page, const base::Failure& failure);

// A rate per unit as an exact decimal number: the page's text, with a decimal comma read as a
// point, divided by the quotation's units by moving the decimal point (so "426.37" per 100 is
// the double nearest 4.2637, not 426.37 / 100 with its own rounding). None for no number.
std::optional<double> PerUnitValue(std::string_view quoted, bool quotedPer100);

// The per-unit facts of rates as an office quoted them: the window's texts with three decimals
// and the exact numbers. Both sides or neither: a pair whose either side is no number shows no
// rates in the window either.
struct PerUnit {
  utilities::PerUnitRates Texts;
  double Buy = 0, Sell = 0;
};
std::optional<PerUnit> PerUnitOf(const utilities::ExchangeRates& rates, bool quotedPer100);

// A reading with what is made of it. `BestBuy` marks the highest buy rate per unit of the
// readings taken together (where to sell the currency), `BestSell` the lowest sell rate (where
// to buy it); ties mark each, and a failed reading or one without numbers is never best.
struct Assessed {
  const Reading* Of = nullptr;
  std::optional<PerUnit> Rates;  // none when the reading failed or its rates are no numbers
  std::optional<ErrorKind> Error;
  bool BestBuy = false;
  bool BestSell = false;
};
std::vector<Assessed> Assess(std::span<const Reading> readings);

}  // namespace ravo::rates
