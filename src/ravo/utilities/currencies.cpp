#include "ravo/utilities/currencies.h"

#include "ravo/utilities/app_state.h"
#include "ravo/utilities/colors.h"

namespace ravo::utilities {

namespace {

constexpr CurrencyFacts kRows[] = {
    {"EUR", "EUR €", "a euro", ClickTracker<&AppState::EurButton>},
    {"USD", "USD $", "a US dollar", ClickTracker<&AppState::UsdButton>},
    {"GBP", "GBP £", "a pound", ClickTracker<&AppState::GbpButton>},
};

}  // namespace

constinit const std::span<const CurrencyFacts> kCurrencies(kRows);

toolkit::Color ChosenColorOf(const CurrencyFacts& currency) {
  return ChosenColor(static_cast<size_t>(&currency - kCurrencies.data()));
}

}  // namespace ravo::utilities
