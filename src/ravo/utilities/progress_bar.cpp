/*
 * Draws the loading bar from the time passed since the fetch began, keeping no state of its own,
 * so it moves only when it is drawn again. It shows time and not real progress: after 0.6 s it
 * stays full for as long as it is drawn.
 */
#include "ravo/utilities/progress_bar.h"

#include <algorithm>

#include "base/clock.h"

namespace ravo::utilities {

toolkit::LayoutSize DrawProgressBar(toolkit::LayoutContext& ctx, const AppState& state) {
  const double elapsed =
      std::chrono::duration<double>(base::Clock::now() - state.IsLoadingStart).count();
  float progress = static_cast<float>(elapsed) / 0.6f;
  if (progress > 1) progress = 1;

  const int barHeight = toolkit::Dp(ctx.M, 12);
  const int margin = toolkit::Dp(ctx.M, 15);
  int maxWidth = ctx.C.MaxW - 2 * margin;
  // A row narrower than both margins still gets a track one pixel wide, never a negative width.
  if (maxWidth <= 0) maxWidth = 1;
  const int bgRadius = barHeight / 2;

  const auto x0 = static_cast<float>(margin), h = static_cast<float>(barHeight);
  const auto r = static_cast<float>(bgRadius);
  toolkit::Add(*ctx.O, toolkit::OpFillRoundRect{
                           x0, 0, x0 + static_cast<float>(maxWidth), h, r, {50, 50, 50, 200}});

  const int fillWidth = static_cast<int>(static_cast<float>(maxWidth) * progress);
  int alpha = 255;
  // At 0.09 s progress is 0.15, half of the fade, which gives an alpha of 127; from 0.3 on the
  // fill is opaque.
  if (progress < 0.3f) alpha = static_cast<int>(progress / 0.3f * 255.0f);
  // A start time in the future would make both negative; such a bar is simply not drawn.
  alpha = std::clamp(alpha, 0, 255);
  toolkit::Add(*ctx.O, toolkit::OpFillRoundRect{x0,
                                                0,
                                                x0 + static_cast<float>(fillWidth),
                                                h,
                                                r,
                                                {255, 255, 0, static_cast<uint8_t>(alpha)}});

  return {ctx.C.MaxW, barHeight + margin, 0};
}

}  // namespace ravo::utilities
