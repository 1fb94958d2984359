// The theme: the defaults that text elements and buttons are made from.
#pragma once

#include <memory>
#include <string>

#include "toolkit/color.h"
#include "toolkit/shaper.h"

namespace toolkit {

struct ThemePalette {
  Color Fg{0, 0, 0, 255};
  Color Bg{255, 255, 255, 255};
  Color ContrastBg{63, 81, 181, 255};
  Color ContrastFg{255, 255, 255, 255};
};

struct UiTheme {
  float TextSizeSp = 16;
  ThemePalette Palette;
  std::string Face;         // typeface name; empty lets the shaper choose by weight and style
  float FingerSizeDp = 38;  // minimum touch-target size
  std::shared_ptr<TextShaper> Shaper;
};

// The toolkit's defaults, drawing text with `shaper`.
inline UiTheme NewTheme(std::shared_ptr<TextShaper> shaper) {
  UiTheme t;
  t.Shaper = std::move(shaper);
  return t;
}

}  // namespace toolkit
