// The text button: size, paint order, shade, ripples, and clicks from pointer and keys.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "base/clock.h"
#include "support/fonts.h"
#include "support/pixels.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/raster.h"

namespace {

using namespace toolkit;
using ravo::testing::Contrast;
using ravo::testing::PixelAt;
using std::chrono::milliseconds;

// The mix is about one eighth of the way to white or black: 63 goes to 87, which is 24 of the 192
// steps left up to 255, and 255 goes to 223. Alpha is kept, as the case with 200 shows; only the
// transparent colour gets an alpha of its own, so that it becomes visible at all.
TEST(Shade, DarkensLightAndLightensDarkColours) {
  const struct {
    Color In, Want;
  } cases[] = {
      {{0, 0, 0, 255}, {31, 31, 31, 255}},
      {{255, 255, 0, 255}, {223, 223, 0, 255}},      // luminance 236: mixed with black
      {{63, 81, 181, 255}, {87, 102, 190, 255}},     // luminance 84: mixed with white
      {{128, 128, 128, 200}, {143, 143, 143, 200}},  // luminance exactly 128 still lightens
      {{129, 129, 129, 255}, {112, 112, 112, 255}},
      {{10, 20, 30, 0}, {136, 136, 136, 68}},  // fully transparent
  };
  for (const auto& c : cases) EXPECT_EQ(Shade(c.In), c.Want);
}

// Each colour is paired with each, itself included, because a ring of a single colour could vanish
// against one of its two neighbours.
TEST(FocusRing, StandsOutAgainstAnyButtonAndBackground) {
  const Color colours[] = {{0, 0, 0, 255},       {255, 255, 255, 255}, {255, 255, 0, 255},
                           {118, 118, 118, 255}, {0, 35, 105, 255},    {100, 100, 0, 255},
                           {200, 16, 46, 255}};
  for (const bool inside : {false, true}) {
    for (const Color button : colours) {
      for (const Color behind : colours) {
        SCOPED_TRACE(testing::Message()
                     << (inside ? "inside" : "around") << ", button " << int(button.R) << ","
                     << int(button.G) << "," << int(button.B) << " on " << int(behind.R) << ","
                     << int(behind.G) << "," << int(behind.B));
        Ops ops;
        Add(ops, OpFillRect{0, 0, 60, 40, behind});
        Add(ops, OpFillRect{10, 10, 50, 30, button});
        // The ring is painted for a button at the origin. The mark keeps the two fills out of the
        // shift that follows, so only the ring moves to the button's corner at 10, 10.
        const size_t mark = Mark(ops);
        PaintFocusRing(ops, {1, 1}, 40, 20, 4, inside);
        Translate(ops, mark, 10, 10);
        Image img;
        Resize(img, 60, 40);
        Rasterize(ops, img);
        // Along the middle row, from behind the button into it: the ring's 4 px, with the
        // background before them and the button after.
        const int from = inside ? 10 : 6;
        const Color before = PixelAt(img, from - 2, 20), after = PixelAt(img, from + 5, 20);
        EXPECT_EQ(before, behind);
        EXPECT_EQ(after, button);
        // The two maxima are kept apart: one pixel of the ring may stand out from the button and
        // another from the background.
        double againstButton = 0, againstBehind = 0;
        for (int x = from; x < from + 4; ++x) {
          againstButton = std::max(againstButton, Contrast(PixelAt(img, x, 20), button));
          againstBehind = std::max(againstBehind, Contrast(PixelAt(img, x, 20), behind));
        }
        EXPECT_GE(againstButton, 4.5);
        EXPECT_GE(againstBehind, 4.5);
      }
    }
  }
}

// The ripple as the toolkit describes it, written out independently of the code.
Ripple Expected(double t, double e, double r, bool released, bool clicked, int w, int h) {
  // Eases from 0 to 1 with a flat start and end; f(0.5) is 0.5.
  auto f = [](double x) { return x * x * (3 - 2 * x); };
  // A press that ends without a click skips the rest of its rise. Held for 0.1 s it has reached
  // 0.111, and the missing 0.389 is added to both the rise and the fade.
  const double hh = released && !clicked ? std::max(0.0, 0.5 - e / 0.9) : 0;
  const double a1 = std::min(0.5, t / 0.9 + hh);
  const double a2 = released ? r / 0.9 + hh : 0;
  if (a2 > 0.5) return {};
  double a = a1 + a2;
  // Past 0.5 the value folds back, so the ripple brightens up to the middle and then dims to
  // nothing at 1.
  if (a > 0.5) a = 1 - a;
  // The circle is fully grown after 0.5 s. Without a click it stops at the size it had on release,
  // since e no longer advances then.
  const double s = std::min(1.0, (released && !clicked ? e : t) / 0.5);
  // The full radius is √2 times the longer side, at least the button's diagonal, so the circle
  // covers the button wherever the press was. Both results are truncated, not rounded.
  return {true, static_cast<uint8_t>(0.7 * f(2 * a) * 255),
          static_cast<int>(std::max(w, h) * 2 * std::sqrt(2.0) * f(s))};
}

// In each released case E is T − R, the time the press was held; in the held ones it equals T.
TEST(Ripple, FollowsTheAlphaAndDiameterFormulas) {
  const struct {
    double T, E, R;
    bool Released, Clicked;
  } cases[] = {
      {0.0, 0.0, 0.0, false, false}, {0.2, 0.2, 0.0, false, false},  {0.7, 0.7, 0.0, false, false},
      {0.4, 0.1, 0.3, true, true},   {0.15, 0.1, 0.05, true, false}, {0.9, 0.6, 0.3, true, false},
  };
  for (const auto& c : cases) {
    const Ripple want = Expected(c.T, c.E, c.R, c.Released, c.Clicked, 120, 40);
    const Ripple got = RippleAt({c.T, c.E, c.R, c.Released, c.Clicked}, 120, 40);
    EXPECT_TRUE(got.Visible);
    EXPECT_EQ(got.Alpha, want.Alpha) << c.T;
    EXPECT_EQ(got.Diameter, want.Diameter) << c.T;
  }
  // Spot values: 0.2 s into a held press, a = 0.2/0.9; the circle has grown to f(0.4) of its
  // full 120 × 2√2 px.
  EXPECT_EQ(RippleAt({0.2, 0.2, 0, false, false}, 120, 40).Alpha, 74);
  // f(0.4) = 0.16 × 2.2 = 0.352, and 0.352 × 339.4 px is 119.5, truncated to 119.
  EXPECT_EQ(RippleAt({0.2, 0.2, 0, false, false}, 120, 40).Diameter, 119);
  // Gone once a2 passes 0.5: 0.5 s after a click's release; sooner after a press that slid off.
  EXPECT_FALSE(RippleAt({0.6, 0.1, 0.5, true, true}, 120, 40).Visible);
  // 0.4 / 0.9 = 0.44 is still below the limit.
  EXPECT_TRUE(RippleAt({0.5, 0.1, 0.4, true, true}, 120, 40).Visible);
  // Held for 0.1 s, the press has 0.389 added to 0.11 / 0.9 = 0.122. That makes 0.511, so the fade
  // takes about as long as the rise did.
  EXPECT_FALSE(RippleAt({0.21, 0.1, 0.11, true, false}, 120, 40).Visible);
}

// The theme is shared by the whole suite, so the fonts are loaded once; it is released when the
// suite ends.
struct Button : ::testing::Test {
  static void SetUpTestSuite() { theme = NewTheme(NewShaper(ravo::testing::ProgramFonts())); }
  static void TearDownTestSuite() { theme = {}; }
  static UiTheme theme;

  toolkit::Ops Ops;
  InputState In;
  // Time never runs by itself here: every layout and event is given T0 plus an offset, so no test
  // has to sleep.
  base::Clock::time_point T0 = base::Clock::now();

  // Clearing the list first lets the tests address the button's operations by index from 0. Input
  // areas already collected into In are a separate step, taken with CollectAreas.
  LayoutSize Lay(ClickState& c, std::string text, Constraints cs, base::Clock::time_point now) {
    Ops.List.clear();
    LayoutContext ctx{cs, {1, 1}, now, &Ops, &In};
    return LayoutButton(ctx, TextButton(theme, c, std::move(text)));
  }
  void Send(InputEvent::Kind k, float x, float y, base::Clock::time_point at,
            Key key = Key::Other) {
    Route(In, InputEvent{k, {x, y}, key, at});
  }
  // Measured rather than written down, with a limit so wide that the text stays on one line.
  static int TextWidth(const std::string& s, int px) {
    TextParams p;
    p.SizePx = px;
    p.MaxWidth = 1 << 20;
    return LayoutText(*theme.Shaper, s, p).Width;
  }
};
UiTheme Button::theme;

TEST_F(Button, NaturalSizeIsTextPlusPaddingAndGrowsToTheMinimum) {
  ClickState c;
  // 14 px Kanit: ascent 15.4 -> 16, descent 5.53 -> 6; padding 10 + 10 and 12 + 12.
  const int natW = TextWidth("EUR €", 14) + 24;
  // 10 + 16 + 6 + 10 = 42 high. The baseline is counted from the bottom: 6 + 10 = 16.
  EXPECT_EQ(Lay(c, "EUR €", {0, 0, 1000, 1000}, T0), (LayoutSize{natW, 42, 16}));

  const LayoutSize s = Lay(c, "EUR €", {natW + 41, 60, 1000, 1000}, T0);
  EXPECT_EQ(s, (LayoutSize{natW + 41, 60, 16 + 9}));  // 18 px more height: 9 above, 9 below
  ASSERT_EQ(Ops.List.size(), 3u);
  const auto& bg = std::get<OpFillRoundRect>(Ops.List[0]);  // background first
  EXPECT_EQ(std::make_tuple(bg.X0, bg.Y0, bg.X1, bg.Y1, bg.Radius),
            std::make_tuple(0.0f, 0.0f, static_cast<float>(natW + 41), 60.0f, 4.0f));
  EXPECT_EQ(bg.C, (Color{63, 81, 181, 255}));
  const auto& text = std::get<OpGlyphs>(Ops.List[1]);  // then the text, centred
  // Half of 41 is cut to 20, so the odd pixel ends up on the right.
  EXPECT_EQ(text.Origin.X, 12 + 41 / 2);
  // The origin is the top of the text, not its baseline: 19 + 16 = 35, the same line as 60 − 25
  // from the bottom.
  EXPECT_EQ(text.Origin.Y, 10 + 9);
  EXPECT_EQ(text.C, (Color{255, 255, 255, 255}));
  EXPECT_EQ(text.SizePx, 14);
  const auto& area = std::get<OpInputArea>(Ops.List[2]);  // the whole rectangle takes input
  EXPECT_EQ(std::make_tuple(area.X0, area.Y0, area.X1, area.Y1),
            std::make_tuple(0, 0, s.Width, s.Height));
  // The area names the state by address, so the caller's ClickState must stay in place while input
  // is routed to it.
  EXPECT_EQ(area.Target, &c);
}

TEST_F(Button, ShadesWhileHoveredOrFocused) {
  ClickState c;
  Lay(c, "EN", {0, 0, 500, 500}, T0);
  CollectAreas(In, Ops);
  Send(InputEvent::Kind::PointerMove, 5, 5, T0);
  ASSERT_TRUE(c.Hovered);
  // The colour is chosen during layout, so a change of state shows only after the next one.
  Lay(c, "EN", {0, 0, 500, 500}, T0);
  EXPECT_EQ(std::get<OpFillRoundRect>(Ops.List[0]).C, Shade({63, 81, 181, 255}));
  Send(InputEvent::Kind::PointerLeave, 0, 0, T0);
  Lay(c, "EN", {0, 0, 500, 500}, T0);
  EXPECT_EQ(std::get<OpFillRoundRect>(Ops.List[0]).C, (Color{63, 81, 181, 255}));
  c.Focused = true;
  Lay(c, "EN", {0, 0, 500, 500}, T0);
  EXPECT_EQ(std::get<OpFillRoundRect>(Ops.List[0]).C, Shade({63, 81, 181, 255}));
}

TEST_F(Button, PressDrawsAClippedRippleAndAsksForFramesUntilItFades) {
  ClickState c;
  const Constraints cs{0, 0, 500, 500};
  const LayoutSize s = Lay(c, "PL", cs, T0);
  CollectAreas(In, Ops);
  Send(InputEvent::Kind::PointerPress, 7, 9, T0);
  EXPECT_TRUE(c.Focused);  // a mouse press takes the keyboard focus

  // Cleared by hand, so that a true value afterwards can only come from this layout.
  In.WantFrame = false;
  Lay(c, "PL", cs, T0 + milliseconds(200));
  const Ripple want = Expected(0.2, 0.2, 0, false, false, s.Width, s.Height);
  // Background, clip, circle, end of clip, text, input area.
  ASSERT_EQ(Ops.List.size(), 6u);
  EXPECT_TRUE(std::holds_alternative<OpPushClip>(Ops.List[1]));
  const auto& circle = std::get<OpFillCircle>(Ops.List[2]);
  EXPECT_EQ(circle.Centre.X, 7);
  EXPECT_EQ(circle.Centre.Y, 9);
  EXPECT_EQ(circle.Radius, static_cast<float>(want.Diameter) / 2);
  EXPECT_EQ(circle.C, (Color{204, 204, 204, want.Alpha}));
  EXPECT_TRUE(std::holds_alternative<OpPopClip>(Ops.List[3]));
  EXPECT_TRUE(std::holds_alternative<OpGlyphs>(Ops.List[4]));  // text over the ripple
  EXPECT_TRUE(In.WantFrame);

  // The pointer has moved by a pixel but is still over the button, so this counts as a click.
  Send(InputEvent::Kind::PointerRelease, 8, 9, T0 + milliseconds(300));
  EXPECT_TRUE(PollClick(c));
  EXPECT_FALSE(PollClick(c));

  In.WantFrame = false;
  Lay(c, "PL", cs, T0 + milliseconds(300 + 400));  // a2 = 0.4 / 0.9: still showing
  EXPECT_TRUE(In.WantFrame);
  In.WantFrame = false;
  Lay(c, "PL", cs, T0 + milliseconds(300 + 460));  // a2 = 0.46 / 0.9 > 0.5: gone
  EXPECT_FALSE(In.WantFrame);
  EXPECT_EQ(Ops.List.size(), 3u);
  // The ripple is no longer drawn, yet its press is still on record.
  EXPECT_EQ(c.Presses.size(), 1u);
  Lay(c, "PL", cs, T0 + milliseconds(300 + 1001));  // the record goes 1 s after release
  EXPECT_TRUE(c.Presses.empty());
}

TEST_F(Button, KeysClickTheFocusedButtonAndLayoutDropsUnpolledClicks) {
  ClickState a, b;
  const Constraints cs{0, 0, 500, 500};
  Ops.List.clear();
  // Both buttons need to be in one list for routing, so Lay, which clears it, is not used.
  LayoutContext ctx{cs, {1, 1}, T0, &Ops, &In};
  const LayoutSize sa = LayoutButton(ctx, TextButton(theme, a, "EN"));
  const size_t mark = Mark(Ops);
  LayoutButton(ctx, TextButton(theme, b, "DE"));
  // Moves only what was added after the mark, putting the second button 10 px to the right of the
  // first.
  Translate(Ops, mark, sa.Width + 10, 0);
  CollectAreas(In, Ops);

  Send(InputEvent::Kind::PointerPress, 2, 2, T0);
  Send(InputEvent::Kind::PointerRelease, 2, 2, T0);
  EXPECT_TRUE(a.Focused);
  Send(InputEvent::Kind::PointerPress, static_cast<float>(sa.Width + 12), 2, T0);
  EXPECT_FALSE(a.Focused);  // focus moved with the press
  EXPECT_TRUE(b.Focused);
  // Released off the button: no click.
  Send(InputEvent::Kind::PointerRelease, 400, 400, T0);
  EXPECT_EQ(b.PendingClicks, 0);

  // Keys follow the focus, not the position: 0, 0 lies in the first button, but the second one
  // gets the click.
  Send(InputEvent::Kind::KeyPress, 0, 0, T0, Key::Return);
  EXPECT_EQ(b.PendingClicks, 0);  // the release clicks
  Send(InputEvent::Kind::KeyRelease, 0, 0, T0, Key::Return);
  EXPECT_EQ(b.PendingClicks, 1);
  Send(InputEvent::Kind::KeyRelease, 0, 0, T0, Key::Space);
  Send(InputEvent::Kind::KeyRelease, 0, 0, T0, Key::Other);
  EXPECT_EQ(b.PendingClicks, 2);
  // Left from the pointer click at the start, as nothing has polled or laid out this button since.
  EXPECT_EQ(a.PendingClicks, 1);

  // One poll takes one click; the layout drops the rest of the frame's clicks.
  EXPECT_TRUE(PollClick(b));
  // Two clicks were pending; the poll took one and this layout discards the other.
  Lay(b, "DE", cs, T0);
  EXPECT_FALSE(PollClick(b));
}

}  // namespace
