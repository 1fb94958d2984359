// What an amount comes to at an office's rates (--amount): the złoty that 500 units fetch at its
// buy rate and cost at its sell rate, or, for an amount in złoty, the units that it takes to
// get them at the buy rate and that it buys at the sell rate. Exact: products are written with
// every decimal they have; quotients to the grosz or the cent, rounded in the office's favour
// (up for what must be sold, down for what is bought).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "decimal.h"

namespace ravo::rates {

// An amount to exchange (--amount): units of the currency read, or złoty.
struct Amount {
  Decimal Value;
  bool Zloty = false;  // 2000PLN: how many units are bought or sold for it
};

struct Exchange {
  std::optional<Decimal> AtBuy, AtSell;  // none where the result would not fit
};

// The amount at rates per unit of `buy` and `sell`.
Exchange ExchangeOf(const Amount& amount, const Decimal& buy, const Decimal& sell);

// The amount as a person reads it: "500 EUR", "2000 PLN".
std::string AmountText(const Amount& amount, std::string_view currency);

// A result as text with its currency: "2130.30 PLN", "464.03 EUR"; "-" for none.
std::string ExchangedText(const std::optional<Decimal>& value, const Amount& amount,
                          std::string_view currency);

// The two sides' names for a table's header and a watch's line: "gets" and "costs" for an
// amount in units, "takes" and "buys" for one in złoty.
std::string_view AtBuyWord(const Amount& amount);
std::string_view AtSellWord(const Amount& amount);

}  // namespace ravo::rates
