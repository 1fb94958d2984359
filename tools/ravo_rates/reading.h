// What ravo-rates read from an office, and what it makes of it: the rates per unit as texts (as
// the window shows them) and as numbers, the kind of a failure, and which office pays best.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "amounts.h"
#include "base/failure.h"
#include "rate_rule.h"
#include "ravo/utilities/offices.h"
#include "ravo/utilities/records.h"

namespace ravo::rates {

struct Reading {
  const utilities::OfficeFacts* Office = nullptr;
  std::string Currency;  // as read: the command line's, in capitals
  std::string Url;       // the address that was fetched
  base::Result<utilities::ExchangeRates> Rates;
  // How many units the rates are for: the unit the currency's row states where the page states
  // one, else the office's (QuotedPer). A row that states another unit than IsQuotedPer takes
  // is a failure of the reading.
  int QuotedPer = 1;
  std::chrono::system_clock::time_point FetchedAt;  // when the reader returned
  int HttpStatus = 0;            // the final response's status code; 0 when none came
  bool LeftThisMachine = false;  // a request went to an address that is not loopback
};

// Reads one office's page once for `currencies` by its page rules, with its deadline: one
// reading per currency, in their order.
std::vector<Reading> ReadOffice(const utilities::OfficeFacts& office, const std::string& url,
                                std::span<const std::string> currencies);

// Reads the offices at the same time, each on its own thread with its own deadline, through the
// one client, each page once: the readings of the first currency in the order of `offices`,
// then those of the next.
std::vector<Reading> ReadOffices(std::span<const utilities::OfficeFacts* const> offices,
                                 const utilities::OfficeUrls& urls,
                                 std::span<const std::string> currencies);

// How many units an office quotes for where its page states none: 100 or 1.
int QuotedPer(const utilities::OfficeFacts& office);

// The units of a row's rates from the unit its page states (`unit`, empty where it states
// none): the office's own without one; the failure, a page's, for a unit that is no power of
// ten up to kMaxQuotedPer.
base::Result<int> QuotedPerOf(const utilities::OfficeFacts& office, std::string_view currency,
                              std::string_view unit);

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

// The per-unit facts of rates as an office quoted them, exactly (rate_rule.h), and as texts with
// every decimal the quotation needs and at least three, as the window writes them: 397.65 per
// 100 and 3.9765 per unit are both "3.9765", 426.00 per 100 is "4.260". Both sides or neither: a
// pair whose either side is no rate by ravo-rates' rule has no rates.
struct PerUnit {
  Decimal Buy, Sell;
  std::string BuyText, SellText;
};
inline constexpr int kLeastDecimals = 3;
std::optional<PerUnit> PerUnitOf(const utilities::ExchangeRates& rates, int quotedPer);

// A reading with what is made of it. `BestBuy` marks the highest buy rate per unit of the
// readings of its currency taken together (where to sell the currency), `BestSell` the lowest
// sell rate (where to buy it); ties mark each, a reading whose rates do not count is never best,
// and only two or more offices of a currency are compared: one alone is never best.
struct Assessed {
  const Reading* Of = nullptr;
  std::optional<PerUnit> Rates;  // none when the reading failed or its quotation is no rate
  std::optional<ErrorKind> Error;
  bool BestBuy = false;
  bool BestSell = false;
  std::optional<Exchange> Exchanged;  // with an amount: what it comes to at the rates
  // Its rates count: it has rates, from a page that came with a success status. Only such a
  // reading is best, meets a threshold or is kept, and a command answers with status 0 only when
  // every reading counts.
  bool Counts() const { return Rates.has_value() && !ErrorStatus(); }
  // The page came with an error status (IsErrorStatus).
  bool ErrorStatus() const { return IsErrorStatus(Of->HttpStatus); }
};
std::vector<Assessed> Assess(std::span<const Reading> readings,
                             const std::optional<Amount>& amount = std::nullopt);

}  // namespace ravo::rates
