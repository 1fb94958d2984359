#include "ravo/utilities/language_buttons.h"

#include "ravo/utilities/colors.h"
#include "ravo/utilities/translations.h"
#include "toolkit/accessible.h"
#include "toolkit/button.h"

namespace ravo::utilities {

toolkit::LayoutSize LanguageButtonLayout(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                         AppState& state, const LanguageFacts& language) {
  toolkit::ButtonStyle btn =
      toolkit::TextButton(theme, language.Button(state), std::string(language.Code));
  btn.Background = AppColors.Dark;
  btn.TextSizeSp = 14;
  // One of the language group's radio buttons, named by its visible text; the chosen one, whose
  // flag hides the code, by its language's name.
  const bool chosen = state.Language == language.Code;
  const std::string& name = TextOf(LanguageOf(language.Code), "languageName");
  btn.Role = toolkit::AccessibleRole::RadioButton;
  if (chosen) {
    btn.AccessibleName = name;
    btn.AccessibleStates = toolkit::accessible_state::kChecked;
  } else {
    btn.AccessibleDescription = name;
  }
  const toolkit::LayoutSize size = toolkit::LayoutButton(ctx, btn);
  // Painted after the button, over its text, shade and ripples, and not clipped to it.
  if (chosen) {
    language.PaintFlag(*ctx.O, size.Width, size.Height);
    // The flag's outline reaches over the focus ring that the button drew around itself: the
    // ring goes on top again.
    const toolkit::ClickState& click = language.Button(state);
    if (click.Focused && click.FocusRing) {
      toolkit::PaintFocusRing(*ctx.O, ctx.M, size.Width, size.Height,
                              static_cast<float>(toolkit::Dp(ctx.M, btn.CornerRadiusDp)), false);
    }
  }
  return size;
}

toolkit::LayoutSize EnButtonLayout(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                   AppState& state) {
  return LanguageButtonLayout(ctx, theme, state, *LanguageByCode("EN"));
}

toolkit::LayoutSize PlButtonLayout(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                   AppState& state) {
  return LanguageButtonLayout(ctx, theme, state, *LanguageByCode("PL"));
}

toolkit::LayoutSize DeButtonLayout(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                   AppState& state) {
  return LanguageButtonLayout(ctx, theme, state, *LanguageByCode("DE"));
}

}  // namespace ravo::utilities
