// The currencies that can be chosen, one row each: the code, the button and its colour while
// chosen. The frame loop's clicks and the currency buttons both come from this table.
#pragma once

#include <span>
#include <string_view>

#include "toolkit/color.h"

namespace toolkit {
struct ClickState;
}

namespace ravo::utilities {

struct AppState;

struct CurrencyFacts {
  std::string_view Code;                        // what Currency holds while it is chosen
  std::string_view Label;                       // its button's text
  std::string_view InWords;                     // one of it as the documents say it: "a euro"
  toolkit::ClickState& (*Button)(AppState& s);  // its button's click tracker in the state
};

// The currencies, one row each: their order is that of the currency buttons and of the click
// polling.
extern const std::span<const CurrencyFacts> kCurrencies;

// The background of the button of `currency`, a row of kCurrencies, while it is chosen: the
// ChosenColor of its row (colors.h).
toolkit::Color ChosenColorOf(const CurrencyFacts& currency);

}  // namespace ravo::utilities
