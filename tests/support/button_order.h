// The screen's buttons in the order that Tab visits them, from the tables: the languages, the
// currencies, then the offices, each in its table's order. Tests count Tab presses with it
// instead of writing the buttons out, so a row added to a table moves them along.
#pragma once

#include <cstddef>
#include <vector>

#include "ravo/utilities/app_state.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/languages.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/office_table.h"
#include "toolkit/click.h"

namespace ravo::testing {

// The office buttons alone, in the office table's order.
inline std::vector<const toolkit::ClickState*> OfficeButtonOrder(utilities::AppState& s) {
  std::vector<const toolkit::ClickState*> order;
  for (const utilities::OfficeFacts& o : utilities::kOffices)
    if (const utilities::OfficeButton* b = utilities::OfficeButtonOf(o.Key))
      order.push_back(&b->Button(s));
  return order;
}

inline std::vector<const toolkit::ClickState*> ButtonOrder(utilities::AppState& s) {
  std::vector<const toolkit::ClickState*> order;
  for (const utilities::LanguageFacts& l : utilities::kLanguages) order.push_back(&l.Button(s));
  for (const utilities::CurrencyFacts& c : utilities::kCurrencies) order.push_back(&c.Button(s));
  for (const toolkit::ClickState* office : OfficeButtonOrder(s)) order.push_back(office);
  return order;
}

// How many presses of Tab, from no focus, put the focus on `button`; 0 for a button not in the
// order.
inline int TabsTo(utilities::AppState& s, const toolkit::ClickState& button) {
  const std::vector<const toolkit::ClickState*> order = ButtonOrder(s);
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == &button) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace ravo::testing
