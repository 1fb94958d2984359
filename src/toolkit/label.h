// Text labels: one colour, one face, wrapped within the maximum width.
#pragma once

#include <string>

#include "toolkit/accessible_node.h"
#include "toolkit/color.h"
#include "toolkit/font.h"
#include "toolkit/layout.h"
#include "toolkit/shaper.h"
#include "toolkit/theme.h"

namespace toolkit {

struct LabelStyle {
  std::string Text;
  Color C;
  float TextSizeSp = 16;
  FontDescriptor Font;
  TextAlign Alignment = TextAlign::Start;
  TextShaper* Shaper = nullptr;
  // While the frame is described (accessible.h), a label with any visible text is a node named by
  // its text; off inside an element that names it itself (a button).
  bool Describe = true;
  AccessibleRole Role = AccessibleRole::Label;  // Label, or Heading of HeadingLevel
  int HeadingLevel = 0;
};

// A label in the theme's foreground colour and face, regular, normal weight, at `sizeSp`.
LabelStyle MakeLabel(const UiTheme& theme, float sizeSp, std::string text);
// Presets: body text (the theme's text size) and headline (96/16 of it, light weight).
LabelStyle Body(const UiTheme& theme, std::string text);
LabelStyle Headline(const UiTheme& theme, std::string text);

// Lays the text out within the constraints and paints it. The size is the union of the glyph
// boxes clamped to the constraints; lines are aligned within that width.
LayoutSize LayoutLabel(LayoutContext& ctx, const LabelStyle& s);

}  // namespace toolkit
