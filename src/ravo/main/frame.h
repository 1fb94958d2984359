// The steps of one frame, apart from the window: testable with a bare LayoutContext.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ravo/utilities/app_state.h"
#include "toolkit/layout.h"

namespace ravo::main {

struct FrameHooks {
  std::function<void()> RequestFrame;
  // Starts the fetch task of the office `key` with a copy of the currency.
  std::function<void(std::string_view key, std::string currency)> StartFetch;
  // Lays out the screen (the frame's last step before it is submitted).
  std::function<void(toolkit::LayoutContext&, utilities::AppState&)> Layout;
};

// Paints the background: a gradient from Accent4 at the top to Background at half height.
void PaintBackground(toolkit::LayoutContext& ctx);

// Selects the office `key` and starts its fetch, asking for the next frame so the loading bars
// move at once; or deselects it when it is already selected.
void OfficeClick(utilities::AppState& state, std::string_view key, const FrameHooks& hooks);

// Polls the click trackers of the languages, the currencies and the offices, in the tables'
// order, and acts on each click.
void ActOnClicks(utilities::AppState& state, const FrameHooks& hooks);

// Everything between building the context and submitting: timing, background, keeping frames
// coming while a fetch runs, clicks, layout.
void FrameSteps(utilities::AppState& state, toolkit::LayoutContext& ctx, const FrameHooks& hooks);

}  // namespace ravo::main
