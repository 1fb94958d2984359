// The language buttons, one per row of the language table; the chosen language's button is
// painted over with its flag.
#pragma once

#include "ravo/utilities/app_state.h"
#include "ravo/utilities/languages.h"
#include "toolkit/layout.h"
#include "toolkit/theme.h"

namespace ravo::utilities {

// Lays out a black text button with the language's code and, when `Language` is that code,
// paints the language's flag over the button's whole rectangle in px that do not scale with the
// display. Returns the button's own size.
toolkit::LayoutSize LanguageButtonLayout(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                         AppState& state, const LanguageFacts& language);

// The buttons of EN, PL and DE.
toolkit::LayoutSize EnButtonLayout(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                   AppState& state);
toolkit::LayoutSize PlButtonLayout(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                   AppState& state);
toolkit::LayoutSize DeButtonLayout(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                   AppState& state);

}  // namespace ravo::utilities
