#include "ravo/main/run.h"

#include <optional>
#include <variant>

#include "ravo/main/fetch_tasks.h"
#include "ravo/main/fonts.h"
#include "ravo/main/frame.h"
#include "ravo/main/theme.h"
#include "ravo/utilities/app_state.h"
#include "ravo/utilities/main_screen.h"

namespace ravo::main {

base::Result<void> run(toolkit::Window& window) {
  toolkit::Ops ops;
  // The state and its vault live until the process exits and are never freed: fetch tasks that
  // still run when the window closes keep using them until the process ends.
  utilities::AppState& state = *new utilities::AppState;

  base::Result<toolkit::FontCollection> faces = loadFontCollection();
  if (!faces.Ok()) return {std::move(faces.Error)};
  const toolkit::UiTheme theme = NewAppTheme(std::move(faces.Value));
  toolkit::SetFocusOrder(window, utilities::FocusOrder(theme, state));

  FrameHooks hooks;
  hooks.RequestFrame = [&window] { toolkit::Invalidate(window); };
  hooks.StartFetch = [&state, &window](std::string_view key, std::string currency) {
    StartFetchTask(
        state, [&window] { toolkit::Invalidate(window); }, key, std::move(currency));
  };
  hooks.Layout = [&theme](toolkit::LayoutContext& ctx, utilities::AppState& st) {
    utilities::LayoutUI(ctx, theme, st);
  };

  std::optional<toolkit::Metric> minimumFor;  // the scale the window's minimum size was measured at
  toolkit::LayoutSize minimum;
  // The scale the screen is laid out at in a window smaller than the minimum (a work area too
  // small for the content at the desktop's scale), and the window and scale it was found for.
  struct Fitted {
    toolkit::Metric Desktop;
    int Width = 0, Height = 0;
    toolkit::Metric M;
  };
  std::optional<Fitted> fitted;
  for (;;) {
    toolkit::WindowEvent event = toolkit::NextEvent(window);
    if (auto* destroy = std::get_if<toolkit::DestroyEvent>(&event)) {
      if (destroy->Error) return {base::NewFailure(*destroy->Error)};
      return {};
    }
    auto& frame = std::get<toolkit::FrameEvent>(event);
    if (!minimumFor || minimumFor->PxPerDp != frame.M.PxPerDp ||
        minimumFor->PxPerSp != frame.M.PxPerSp) {
      // Shrinking the window never hides a row: measured again whenever the scale changes.
      minimum = utilities::MinimumScreenSize(theme, frame.M);
      toolkit::SetMinimumSize(window, minimum.Width, minimum.Height);
      minimumFor = frame.M;
    }
    if (frame.Width < minimum.Width || frame.Height < minimum.Height) {
      if (!fitted || fitted->Width != frame.Width || fitted->Height != frame.Height ||
          fitted->Desktop.PxPerDp != frame.M.PxPerDp) {
        fitted = Fitted{frame.M, frame.Width, frame.Height,
                        utilities::FittingMetric(theme, frame.M, frame.Width, frame.Height)};
      }
      frame.M = fitted->M;
    }
    toolkit::LayoutContext ctx = toolkit::NewContext(window, ops, frame);
    FrameSteps(state, ctx, hooks);
    toolkit::Submit(window, ops);
  }
}

}  // namespace ravo::main
