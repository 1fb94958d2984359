/*
 * Lays out a button and paints it in layers: background, ripples of recent presses, text, then
 * focus ring. No animation progress is stored; each frame works it out anew from the times of the
 * presses in the button's ClickState, and another frame is requested while a ripple is visible.
 * LayoutButton also drops old presses, registers the button for input and wraps everything in an
 * accessible node when frames are described.
 */
#include "toolkit/button.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "toolkit/accessible.h"
#include "toolkit/label.h"

namespace toolkit {

namespace {

// Eases from 0 to 1 with no slope at either end; 0.5 stays 0.5. The input is not clamped, so
// callers must keep it within 0 to 1.
double Smooth(double x) {
  return x * x * (3 - 2 * x);
}

double Seconds(base::Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

constexpr Color kRippleColor{204, 204, 204, 255};
// Must outlast the fade after a release, which takes at most 0.45 s (RippleAt), or a ripple would
// vanish midway.
constexpr auto kPressKept = std::chrono::seconds(1);

}  // namespace

// The style only borrows the tracker and the theme's shaper, so both must outlive it.
ButtonStyle TextButton(const UiTheme& theme, ClickState& click, std::string text) {
  ButtonStyle s;
  s.Text = std::move(text);
  s.TextColor = theme.Palette.ContrastFg;
  s.Background = theme.Palette.ContrastBg;
  s.TextSizeSp = theme.TextSizeSp * 14 / 16;
  s.Font = FontDescriptor{theme.Face, FontStyle::Regular, weight::kNormal};
  s.Shaper = theme.Shaper.get();
  s.Click = &click;
  return s;
}

// Mixes in one eighth of black for a light colour or of white for a dark one: a channel of 200
// becomes 175, one of 40 becomes 66. Alpha is kept, except that a fully transparent colour turns
// into a translucent grey, as a shade of it would not show.
Color Shade(Color c) {
  if (c.A == 0) return {136, 136, 136, 68};
  const unsigned mix = Luminance(c) > 128 ? 0 : 255;
  auto ch = [&](uint8_t v) { return static_cast<uint8_t>((mix * 32 + v * 224u) / 256); };
  return {ch(c.R), ch(c.G), ch(c.B), c.A};
}

// Two touching lines, black nearer the content and white nearer the outside. With a 2 px line
// outside the edge the centres lie at 1 and 3, covering 0 to 2 and 2 to 4. The inset counts only
// for a ring inside.
void PaintFocusRing(Ops& ops, const Metric& m, int w, int h, float radiusPx, bool inside,
                    float insetPx) {
  constexpr Color kInner{0, 0, 0, 255}, kOuter{255, 255, 255, 255};
  const float line = static_cast<float>(std::max(1, Dp(m, 2)));
  // Each line's centre, as a distance outwards from the edge (negative: inwards).
  const float innerAt = inside ? -1.5f * line - insetPx : 0.5f * line;
  const float outerAt = inside ? -0.5f * line - insetPx : 1.5f * line;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  for (const auto& [at, colour] : {std::pair{innerAt, kInner}, std::pair{outerAt, kOuter}}) {
    Add(ops,
        OpStrokeRoundRect{-at, -at, fw + at, fh + at, std::max(0.0f, radiusPx + at), line, colour});
  }
}

// The fade runs along a from 0 to 1, with the peak at 0.5. Holding stops at the peak after 0.45 s;
// the release carries it on to 1.
Ripple RippleAt(const RippleTimes& p, int width, int height) {
  const bool noClick = p.Released && !p.Clicked;
  // Lets a cancelled press fade from the strength it had reached. Released after 0.09 s, a was
  // 0.1; h is 0.4, so a becomes 0.5 + 0.4 = 0.9, which folds back to 0.1.
  const double h = noClick ? std::max(0.0, 0.5 - p.E / 0.9) : 0.0;
  const double a1 = std::min(0.5, p.T / 0.9 + h);
  const double a2 = p.Released ? p.R / 0.9 + h : 0.0;
  if (a2 > 0.5) return {};
  double a = a1 + a2;
  if (a > 0.5) a = 1 - a;
  // A cancelled press stops growing at its release; others reach full size after 0.5 s.
  const double s = std::min(1.0, (noClick ? p.E : p.T) / 0.5);
  Ripple r;
  r.Visible = true;
  r.Alpha = static_cast<uint8_t>(0.7 * Smooth(2 * a) * 255);
  // The full radius is √2 times the longer side, at least the button's diagonal, so the circle
  // covers the button wherever it was pressed.
  r.Diameter = static_cast<int>(std::max(width, height) * 2 * std::numbers::sqrt2 * Smooth(s));
  return r;
}

LayoutSize LayoutButton(LayoutContext& ctx, const ButtonStyle& s) {
  // The content (padding with the text inside) at its natural size; it is painted last, so its
  // operations are set aside while the background and ripples go in first.
  LabelStyle text;
  text.Text = s.Text;
  text.C = s.TextColor;
  text.TextSizeSp = s.TextSizeSp;
  text.Font = s.Font;
  text.Alignment = TextAlign::Middle;
  text.Shaper = s.Shaper;
  text.Describe = false;  // the button's name says it
  size_t node = 0;
  if (Describing(ctx)) {
    AccessibleNode n;
    n.Role = s.Role;
    n.Name = s.AccessibleName.empty() ? s.Text : s.AccessibleName;
    n.Description = s.AccessibleDescription;
    n.States = s.AccessibleStates | ButtonStates(s.Click);
    n.Click = s.Click;
    // Opened before the mark below, so that the node's operation stays in the list when the text's
    // are taken out.
    node = BeginNode(ctx, std::move(n));
  }
  const size_t mark = Mark(*ctx.O);
  // Minimums are dropped here to get the natural size, and applied to the button itself further
  // down.
  LayoutContext inner = WithConstraints(ctx, {0, 0, ctx.C.MaxW, ctx.C.MaxH});
  const LayoutSize content =
      Pad(inner, s.Padding, [&](LayoutContext& c) { return LayoutLabel(c, text); });
  std::vector<Op> textOps(std::make_move_iterator(ctx.O->List.begin() + mark),
                          std::make_move_iterator(ctx.O->List.end()));
  ctx.O->List.resize(mark);

  const int w = std::max(content.Width, ctx.C.MinW), h = std::max(content.Height, ctx.C.MinH);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float radius = static_cast<float>(Dp(ctx.M, s.CornerRadiusDp));
  ClickState* click = s.Click;
  const bool lit = click && (click->Hovered || click->Focused);
  Add(*ctx.O, OpFillRoundRect{0, 0, fw, fh, radius, lit ? Shade(s.Background) : s.Background});

  if (click) {
    const base::Clock::time_point now = ctx.Now;
    std::erase_if(click->Presses,
                  [&](const Press& p) { return p.End && now - *p.End > kPressKept; });
    bool animating = false, clipped = false;
    for (const Press& p : click->Presses) {
      RippleTimes times;
      times.T = std::max(0.0, Seconds(now - p.Start));
      times.Released = p.End.has_value();
      times.E = times.Released ? std::max(0.0, Seconds(*p.End - p.Start)) : times.T;
      times.R = times.Released ? std::max(0.0, Seconds(now - *p.End)) : 0.0;
      times.Clicked = p.Clicked;
      const Ripple r = RippleAt(times, w, h);
      if (!r.Visible) continue;
      // Set before the size test: a ripple that has just begun has diameter 0 and would never
      // start growing without a next frame.
      animating = true;
      if (r.Diameter <= 0 || r.Alpha == 0) continue;
      if (!clipped) Add(*ctx.O, OpPushClip{0, 0, fw, fh, radius});
      clipped = true;
      Add(*ctx.O, OpFillCircle{p.Pos, static_cast<float>(r.Diameter) / 2,
                               Color{kRippleColor.R, kRippleColor.G, kRippleColor.B, r.Alpha}});
    }
    if (clipped) Add(*ctx.O, OpPopClip{});
    if (animating && ctx.In) ctx.In->WantFrame = true;
  }

  // An odd pixel left over goes to the right or the bottom: 15 spare rows put 7 above the content
  // and 8 below.
  const int dx = (w - content.Width) / 2, dy = (h - content.Height) / 2;
  const size_t textMark = Mark(*ctx.O);
  for (Op& op : textOps) ctx.O->List.push_back(std::move(op));
  Translate(*ctx.O, textMark, dx, dy);
  if (click && click->Focused && click->FocusRing)
    PaintFocusRing(*ctx.O, ctx.M, w, h, radius, s.FocusRingInside,
                   static_cast<float>(Dp(ctx.M, s.FocusRingInsetDp)));

  if (click) {
    RegisterInput(ctx, *click, w, h);
    ConsumeClicks(*click);
  }
  // Without a description node is still 0, but EndNode then returns before using it.
  EndNode(ctx, node, w, h);
  // The baseline counts from the bottom, so the space below the content is added: 6 with 8 rows
  // below gives 14. 0 stays 0.
  return {w, h, content.Baseline > 0 ? content.Baseline + (h - content.Height - dy) : 0};
}

}  // namespace toolkit
