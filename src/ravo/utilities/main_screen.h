// The main screen: its rows stacked from the top of the window.
#pragma once

#include <vector>

#include "ravo/utilities/app_state.h"
#include "toolkit/layout.h"
#include "toolkit/theme.h"

namespace ravo::utilities {

// Language buttons, currency buttons, title, subtitle, a spacer line, a button for each office
// of the office table (loading bars while a fetch runs) and the rate panel. Of the state it changes
// only the buttons' click trackers: each button registers its input area, against which the next
// frame's input is routed, consumes the clicks of this frame that the frame loop did not poll,
// and drops the presses whose animation is over.
void LayoutUI(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme, AppState& state);

// The smallest window, in px at the metric `m`, in which all the rows show: as wide as the
// widest row but the subtitle needs on one line, in any language, and as high as the rows need
// at that width with a pair of rates in the panel, in the language that needs the most.
toolkit::LayoutSize MinimumScreenSize(const toolkit::UiTheme& theme, const toolkit::Metric& m);

// The metric to lay the screen out with in a window of `width` × `height` px on a desktop whose
// scale is `desktop`: the desktop's own when every row shows in the window at it; otherwise
// (a work area too small for the content at the desktop's scale) the largest smaller scale, in
// steps of 1/32 px per dp down to 1/2, at which every row shows; 1/2 when none does.
toolkit::Metric FittingMetric(const toolkit::UiTheme& theme, const toolkit::Metric& desktop,
                              int width, int height);

// The screen's buttons in reading order, as laid out: the order in which Tab moves the keyboard
// focus (the languages, the currencies, then the offices, each in its table's order). Lays the
// screen out for `state`, so it is called as the program starts, with no fetch running and no click
// waiting.
std::vector<toolkit::ClickState*> FocusOrder(const toolkit::UiTheme& theme, AppState& state);

}  // namespace ravo::utilities
