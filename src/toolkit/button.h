// Text buttons: a rounded background, hover/focus shade, press ripples and centred text.
#pragma once

#include <string>

#include "toolkit/accessible_node.h"
#include "toolkit/click.h"
#include "toolkit/color.h"
#include "toolkit/containers.h"
#include "toolkit/font.h"
#include "toolkit/theme.h"

namespace toolkit {

struct ButtonStyle {
  std::string Text;
  Color TextColor;
  Color Background;
  float TextSizeSp = 14;
  float CornerRadiusDp = 4;
  Inset Padding{10, 10, 12, 12};
  FontDescriptor Font;
  TextShaper* Shaper = nullptr;
  ClickState* Click = nullptr;
  // Where the focus ring goes: around the button, or just inside its edge (for a button as
  // wide as the window, whose sides leave no room around it)...
  bool FocusRingInside = false;
  // ... and then that much further in, clear of an outline drawn over the button's edge.
  float FocusRingInsetDp = 0;
  // What a screen reader is told of it (accessible.h): a push button named by its text, unless
  // the program says otherwise (a radio button of a group, a name for a button painted over).
  AccessibleRole Role = AccessibleRole::PushButton;
  std::string AccessibleName;  // empty: the text
  std::string AccessibleDescription;
  uint32_t AccessibleStates = 0;  // besides focusable and focused: checked, selected
};

// A button from the theme: contrast colours, 14/16 of the theme's text size, corner radius
// 4 dp, padding 10 dp above and below and 12 dp at the sides, the theme's face, regular, normal.
ButtonStyle TextButton(const UiTheme& theme, ClickState& click, std::string text);

// Size per axis: the larger of text plus padding and the incoming minimum, with the content
// centred by integer halves. Registers the whole rectangle for input, drops the clicks nobody
// polled this frame, and asks for frames while a ripple shows. While the frame is described, the
// button is a node of that size whose text is its name (its label records none of its own).
LayoutSize LayoutButton(LayoutContext& ctx, const ButtonStyle& s);

// The background under the pointer or with keyboard focus.
Color Shade(Color c);

// The ring of a button that got the keyboard focus by Tab: two lines of 2 dp following the
// rounded rectangle (0,0)-(w,h) of corner radius `radiusPx`, a black one on the side of the
// button and a white one on the side of what lies around it. Whatever the colours of the button
// and of the background behind it, one of the two contrasts with each by at least 4.5:1 (no
// colour comes within that of both black and white). Around the rectangle, or inside its edge
// and `insetPx` further in.
void PaintFocusRing(Ops& ops, const Metric& m, int w, int h, float radiusPx, bool inside,
                    float insetPx = 0);

// One ripple at a time: `t` seconds since the press, `e` from press to release (t while still
// pressed), `r` since the release (0 while pressed).
struct RippleTimes {
  double T = 0, E = 0, R = 0;
  bool Released = false;
  bool Clicked = false;
};
struct Ripple {
  bool Visible = false;
  uint8_t Alpha = 0;
  int Diameter = 0;
};
Ripple RippleAt(const RippleTimes& times, int width, int height);

}  // namespace toolkit
