#include "amounts.h"

namespace ravo::rates {
namespace {

constexpr int kMinorDecimals = 2;  // grosze and cents

}  // namespace

Exchange ExchangeOf(const Amount& amount, const Decimal& buy, const Decimal& sell) {
  if (!amount.Zloty) return {Product(amount.Value, buy), Product(amount.Value, sell)};
  // To get the złoty, the units sold at the buy rate (rounded up: no fewer will do); for the
  // złoty, the units bought at the sell rate (rounded down: no more are paid for).
  return {Quotient(amount.Value, buy, kMinorDecimals, true),
          Quotient(amount.Value, sell, kMinorDecimals, false)};
}

std::string AmountText(const Amount& amount, std::string_view currency) {
  return TextOf(amount.Value, 0) + " " + std::string(amount.Zloty ? "PLN" : currency);
}

std::string ExchangedText(const std::optional<Decimal>& value, const Amount& amount,
                          std::string_view currency) {
  if (!value) return "-";
  return TextOf(*value, kMinorDecimals) + " " + std::string(amount.Zloty ? currency : "PLN");
}

std::string_view AtBuyWord(const Amount& amount) {
  return amount.Zloty ? "takes" : "gets";
}

std::string_view AtSellWord(const Amount& amount) {
  return amount.Zloty ? "buys" : "costs";
}

}  // namespace ravo::rates
