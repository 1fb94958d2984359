// The rate panel: the outcome of the latest fetch, below the office buttons.
#pragma once

#include "ravo/utilities/app_state.h"
#include "toolkit/layout.h"
#include "toolkit/theme.h"

namespace ravo::utilities {

// Holds the vault's mutex for the whole layout. With no entry yet: nothing, size 0 × 0.
// Otherwise a blank 18 sp line, then either the failure line or, under a 50 dp gap, the buy
// and sell lines "Label: 4.215 PLN" (Tadek's per-100 quotes divided by 100 first). A rate that
// cannot be read as a number is shown as a failure, never as a made-up price.
toolkit::LayoutSize LayoutVaultLinks(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                     AppState& state);

// The panel's lines for one entry, in the texts of `language` (a code such as "PL"): either one
// failure line, or the buy and the sell line. Pure, for the panel and its tests.
struct PanelText {
  bool Failed = false;
  std::string FailureLine;
  std::string BuyLine, SellLine;
};
PanelText PanelTextOf(const CantorEntry& entry, std::string_view language);

}  // namespace ravo::utilities
