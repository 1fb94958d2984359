#include "amounts.h"

#include "translate.h"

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

// Each word follows the amount, in a watch's line and as its column's heading ("500 gets").
std::string_view AtBuyWord(const Amount& amount) {
  // TRANSLATORS: the units an amount in zloty takes at an office's buy rate (sold to the
  // office): "2000 PLN takes 469.50 EUR".
  if (amount.Zloty) return Tr("takes");
  // TRANSLATORS: the zloty that units get at an office's buy rate: "500 EUR gets 2130.30 PLN".
  return Tr("gets");
}

std::string_view AtSellWord(const Amount& amount) {
  // TRANSLATORS: the units an amount in zloty buys at an office's sell rate: "2000 PLN buys
  // 464.03 EUR".
  if (amount.Zloty) return Tr("buys");
  // TRANSLATORS: the zloty that units cost at an office's sell rate: "500 EUR costs 2155.30 PLN".
  return Tr("costs");
}

}  // namespace ravo::rates
