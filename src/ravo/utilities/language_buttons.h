// The three language buttons; the selected language's button is painted over with its flag.
#pragma once

#include "ravo/utilities/app_state.h"
#include "toolkit/layout.h"
#include "toolkit/theme.h"

namespace ravo::utilities {

// Each lays out a black text button ("EN", "PL" or "DE") and, when `Language` is its code,
// paints the flag over the button's whole rectangle in px that do not scale with the display.
// Returns the button's own size.
toolkit::LayoutSize EnButtonLayout(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                   AppState& state);
toolkit::LayoutSize PlButtonLayout(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                   AppState& state);
toolkit::LayoutSize DeButtonLayout(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                   AppState& state);

}  // namespace ravo::utilities
