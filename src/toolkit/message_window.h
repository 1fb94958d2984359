// The error box as a window of the toolkit's own, where the system offers none: the text, and an
// OK button that closes it.
#pragma once

#include <string>

#include "toolkit/layout.h"
#include "toolkit/theme.h"

namespace toolkit {

struct ClickState;

// The box's content laid out in `ctx`: the theme's background, the text as a body label wrapped
// to the width, and the OK button below it at the right, registered with `ok`.
LayoutSize LayoutMessage(LayoutContext& ctx, const UiTheme& theme, const std::string& text,
                         ClickState& ok);

// Width of the box's content, in dp: the text wraps within it.
inline constexpr float kMessageWidthDp = 480;

// Shows a window titled `title` with LayoutMessage until the person clicks OK, presses Return or
// Escape, or closes it; then ends the process with status 0 (1 when no window can be shown).
[[noreturn]] void RunMessageWindow(const std::string& title, const std::string& text,
                                   const UiTheme& theme);

}  // namespace toolkit
