/*
 * Runs the steps of one frame and turns clicks into changes of the state. FrameSteps applies the
 * clicks before the layout, so the layout already sees the new choice. What reaches beyond the
 * state and the drawing goes through the hooks, and an empty hook is skipped.
 */
#include "ravo/main/frame.h"

#include <mutex>

#include "base/clock.h"
#include "ravo/utilities/colors.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/languages.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/office_table.h"

namespace ravo::main {

using utilities::AppColors;
using utilities::AppState;

void PaintBackground(toolkit::LayoutContext& ctx) {
  const float maxY = static_cast<float>(ctx.C.MaxH);
  // With a MaxH of 1000 the gradient stops at 500.
  const float stopY = maxY - 0.5f * maxY;
  toolkit::Add(*ctx.O, toolkit::OpLinearGradient{
                           {0, 0}, AppColors.Accent4, {0, stopY}, AppColors.Background});
}

void OfficeClick(AppState& state, std::string_view key, const FrameHooks& hooks) {
  // Deselecting cancels nothing: a running task still stores its entry and clears IsLoading.
  if (state.SelectedCantor == key) {
    state.SelectedCantor.clear();
    return;
  }
  state.SelectedCantor = std::string(key);
  // Set before the task starts: set afterwards, it could overwrite the clearing by a quick task,
  // and frames would be requested without end.
  state.IsLoading.store(true);
  state.IsLoadingStart = base::Clock::now();
  if (hooks.StartFetch) hooks.StartFetch(key, state.Currency);
  // This frame draws the bars empty; the next one, asked for here, sees IsLoading and keeps
  // frames coming, so the bars fill without input while the pointer rests.
  if (hooks.RequestFrame) hooks.RequestFrame();
}

void ActOnClicks(AppState& state, const FrameHooks& hooks) {
  auto choose = [&](toolkit::ClickState& button, std::string& field, std::string_view value) {
    if (!toolkit::PollClick(button)) return;
    field = std::string(value);
    if (hooks.RequestFrame) hooks.RequestFrame();
  };
  for (const utilities::LanguageFacts& language : utilities::kLanguages)
    choose(language.Button(state), state.Language, language.Code);
  // Currencies come before offices, so an office clicked in the same frame is fetched in the new
  // currency. Choosing a currency alone starts no fetch.
  for (const utilities::CurrencyFacts& currency : utilities::kCurrencies)
    choose(currency.Button(state), state.Currency, currency.Code);
  for (const utilities::OfficeFacts& office : utilities::kOffices) {
    const utilities::OfficeButton* button = utilities::OfficeButtonOf(office.Key);
    if (button != nullptr && toolkit::PollClick(button->Button(state)))
      OfficeClick(state, office.Key, hooks);
  }
}

void FrameSteps(AppState& state, toolkit::LayoutContext& ctx, const FrameHooks& hooks) {
  const auto now = base::Clock::now();
  const double elapsed = std::chrono::duration<double>(now - state.LastFrameTime).count();
  state.LastFrameTime = now;
  // Half a second between frames adds 0.375.
  state.GradientOffset += static_cast<float>(elapsed) * 0.75f;

  PaintBackground(ctx);

  {
    // Under Mu a task's clearing of IsLoading and its storing of the entry are seen together.
    std::lock_guard lock(state.Vault->Mu);
    if (state.IsLoading.load() && hooks.RequestFrame) hooks.RequestFrame();
  }

  ActOnClicks(state, hooks);
  if (hooks.Layout) hooks.Layout(ctx, state);
}

}  // namespace ravo::main
