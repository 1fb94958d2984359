/*
 * Binds each currency code at compile time to its click tracker in AppState and its chosen colour,
 * so the currency row is built by a loop with no branch per currency.
 */
#include "ravo/utilities/currencies.h"

#include "ravo/utilities/app_state.h"
#include "ravo/utilities/colors.h"

namespace ravo::utilities {

namespace {

constexpr CurrencyFacts kRows[] = {
    {"EUR", "EUR €", ClickTracker<&AppState::EurButton>, AppColors.Accent1},
    {"USD", "USD $", ClickTracker<&AppState::UsdButton>, AppColors.Accent2},
    {"GBP", "GBP £", ClickTracker<&AppState::GbpButton>, AppColors.Accent3},
};

}  // namespace

constinit const std::span<const CurrencyFacts> kCurrencies(kRows);

}  // namespace ravo::utilities
