// The loading bar that stands in for each office button while a fetch runs.
#pragma once

#include "ravo/utilities/app_state.h"
#include "toolkit/layout.h"

namespace ravo::utilities {

// A grey track inset by 15 dp at both sides with a yellow fill that grows from the left over
// 0.6 s from IsLoadingStart, fading in during the first 0.18 s. The clock is read at the call.
// Takes the top 12 dp of the row and leaves 15 dp below; as wide as the maximum width.
toolkit::LayoutSize DrawProgressBar(toolkit::LayoutContext& ctx, const AppState& state);

}  // namespace ravo::utilities
