/*
 * Moves the fonts into a shaper, builds the toolkit's theme on it and overrides one size.
 */
#include "ravo/main/theme.h"

#include <utility>

#include "toolkit/shaper.h"

namespace ravo::main {

toolkit::UiTheme NewAppTheme(toolkit::FontCollection faces) {
  toolkit::UiTheme theme = toolkit::NewTheme(toolkit::NewShaper(std::move(faces)));
  theme.FingerSizeDp = 45;
  return theme;
}

}  // namespace ravo::main
