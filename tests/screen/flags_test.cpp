// The language buttons rasterised: the selected language's flag, in px that do not scale with
// the display, painted over the whole button; the other buttons stay black with white text.
#include <gtest/gtest.h>

#include "base/clock.h"
#include "ravo/utilities/language_buttons.h"
#include "support/pixels.h"
#include "support/screen.h"
#include "toolkit/raster.h"

namespace ravo::utilities {
namespace {

using ravo::testing::PixelAt;

using ravo::testing::AppTheme;
using toolkit::Color;
using Layout = toolkit::LayoutSize (*)(toolkit::LayoutContext&, const toolkit::UiTheme&, AppState&);

const Color kBlack{0, 0, 0, 255};
const Color kWhite{255, 255, 255, 255};
const Color kRed{255, 0, 0, 255};
const Color kGold{255, 204, 0, 255};
const Color kNavy{0, 35, 105, 255};
const Color kEnRed{200, 16, 46, 255};

// A button laid out with `c` at `scale`, rasterised with a 3 px margin on every side so that
// what reaches past its edges shows too. Pixels are read in the button's own coordinates.
struct Painted {
  toolkit::LayoutSize Size;
  toolkit::Image Img;
  Color At(int x, int y) const { return PixelAt(Img, x + 3, y + 3); }
};

Painted Paint(Layout layout, const std::string& language, toolkit::Constraints c, float scale = 1) {
  AppState s;
  s.Language = language;
  toolkit::Ops ops;
  toolkit::LayoutContext ctx{c, {scale, scale}, base::Clock::now(), &ops, nullptr};
  Painted p;
  p.Size = layout(ctx, AppTheme(), s);
  toolkit::Translate(ops, 0, 3, 3);
  toolkit::Resize(p.Img, p.Size.Width + 6, p.Size.Height + 6);
  toolkit::Rasterize(ops, p.Img);
  return p;
}

bool Near(Color a, Color b) {
  auto close = [](int x, int y) { return std::abs(x - y) <= 1; };
  return close(a.R, b.R) && close(a.G, b.G) && close(a.B, b.B) && close(a.A, b.A);
}

// Colour `c` seen through the flags' translucent black outline (0,0,0,100).
Color Outlined(Color c) {
  auto ch = [](int v) { return static_cast<uint8_t>(v * 155 / 255); };
  return {ch(c.R), ch(c.G), ch(c.B), 255};
}

::testing::AssertionResult Rows(const Painted& p, int y0, int y1, int x0, int x1, Color want) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (!Near(p.At(x, y), want)) {
        const Color got = p.At(x, y);
        return ::testing::AssertionFailure()
               << "(" << x << "," << y << ") is " << int(got.R) << "," << int(got.G) << ","
               << int(got.B) << "," << int(got.A);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Flags, GermanStripesUnderATranslucentOutline) {
  const Painted p = Paint(DeButtonLayout, "DE", toolkit::Exact(50, 41));
  ASSERT_EQ(p.Size.Width, 50);
  ASSERT_EQ(p.Size.Height, 41);
  // Heights 13, 14, 14; the outline covers 3 px inside each edge.
  EXPECT_TRUE(Rows(p, 3, 12, 3, 46, kBlack));
  EXPECT_TRUE(Rows(p, 13, 26, 3, 46, kRed));
  EXPECT_TRUE(Rows(p, 27, 37, 3, 46, kGold));
  EXPECT_TRUE(Rows(p, 13, 26, 0, 2, Outlined(kRed)));
  EXPECT_TRUE(Rows(p, 38, 40, 3, 46, Outlined(kGold)));
  EXPECT_TRUE(Rows(p, 20, 20, 47, 49, Outlined(kRed)));
  // The square flag covers the button's rounded corners; the outline's outer half lies outside.
  EXPECT_TRUE(Rows(p, 20, 20, -3, -1, {0, 0, 0, 100}));
  EXPECT_TRUE(Rows(p, 41, 43, 25, 25, {0, 0, 0, 100}));
}

TEST(Flags, PolishHalvesUnderATranslucentOutline) {
  const Painted p = Paint(PlButtonLayout, "PL", toolkit::Exact(50, 41));
  ASSERT_EQ(p.Size.Width, 50);
  ASSERT_EQ(p.Size.Height, 41);
  EXPECT_TRUE(Rows(p, 3, 19, 3, 46, kWhite));
  EXPECT_TRUE(Rows(p, 20, 37, 3, 46, kRed));
  EXPECT_TRUE(Rows(p, 0, 2, 3, 46, Outlined(kWhite)));
  EXPECT_TRUE(Rows(p, 25, 25, 0, 2, Outlined(kRed)));
  EXPECT_TRUE(Near(p.At(0, 0), Outlined(kWhite))) << "square corner over the rounded one";
}

TEST(Flags, BritishCrossesOnNavy) {
  const Painted p = Paint(EnButtonLayout, "EN", toolkit::Exact(64, 40));
  ASSERT_EQ(p.Size.Width, 64);
  ASSERT_EQ(p.Size.Height, 40);
  // Upright bar: white columns 25-38, red 28-35; level bar: white rows 13-26, red 16-23.
  EXPECT_TRUE(Rows(p, 0, 5, 28, 35, kEnRed));
  EXPECT_TRUE(Rows(p, 0, 5, 25, 27, kWhite));
  EXPECT_TRUE(Rows(p, 0, 5, 36, 38, kWhite));
  EXPECT_TRUE(Rows(p, 34, 39, 28, 35, kEnRed));
  EXPECT_TRUE(Rows(p, 16, 23, 0, 1, kEnRed));
  EXPECT_TRUE(Rows(p, 13, 15, 0, 1, kWhite));
  EXPECT_TRUE(Rows(p, 24, 26, 62, 63, kWhite));
  EXPECT_TRUE(Rows(p, 16, 23, 62, 63, kEnRed));
  // Navy between the bars and the diagonals, next to each edge; no outline on this flag.
  for (auto [x, y] : {std::pair{20, 0}, {44, 0}, {20, 39}, {44, 39}})
    EXPECT_TRUE(Rows(p, y, y, x, x, kNavy));
  EXPECT_EQ(p.At(30, -2).A, 0) << "nothing outside the button but the diagonals' caps";
  // The diagonal from (4, 4): red on its centre line, white 5 px off it.
  EXPECT_TRUE(Rows(p, 8, 8, 12, 12, kEnRed));
  EXPECT_TRUE(Rows(p, 4, 4, 15, 15, kWhite));
}

TEST(Flags, NoFlagForOtherLanguagesOrLetterCases) {
  const struct {
    Layout Draw;
    const char* Language;
  } cases[] = {{EnButtonLayout, "en"},
               {EnButtonLayout, "FR"},
               {PlButtonLayout, "EN"},
               {DeButtonLayout, "de"},
               {DeButtonLayout, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language);
    const Painted p = Paint(c.Draw, c.Language, toolkit::Exact(50, 41));
    int white = 0, other = 0;
    for (int y = 0; y < 41; ++y) {
      for (int x = 0; x < 50; ++x) {
        const Color px = p.At(x, y);
        if (px == kWhite) ++white;
        const bool grey = px.R == px.G && px.G == px.B;
        if (!grey && px.A != 0) ++other;
      }
    }
    EXPECT_EQ(other, 0) << "only black, greys of the text's edges and white";
    EXPECT_GT(white, 10) << "the text shows";
    EXPECT_EQ(p.At(4, 20), kBlack) << "background left of the text";
    EXPECT_EQ(p.At(0, 0).A, 0) << "the rounded corner is not covered";
  }
}

TEST(Flags, TheButtonKeepsItsOwnSizeWithAFlag) {
  const Layout layouts[] = {EnButtonLayout, PlButtonLayout, DeButtonLayout};
  const char* codes[] = {"EN", "PL", "DE"};
  for (float scale : {1.0f, 1.5f, 2.0f}) {
    const int min = toolkit::Dp({scale, scale}, 50);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(::testing::Message() << codes[i] << " at " << scale);
      const toolkit::Constraints c{min, 0, 1000, 1000};
      const Painted flag = Paint(layouts[i], codes[i], c, scale);
      const Painted plain = Paint(layouts[i], "XX", c, scale);
      EXPECT_EQ(flag.Size, plain.Size);
      EXPECT_EQ(flag.Size.Width, min);
      EXPECT_GT(flag.Size.Baseline, 0);
    }
  }
}

TEST(Flags, FlagMeasuresStayInPixelsAtTwoPixelsPerDp) {
  const Painted one = Paint(EnButtonLayout, "EN", {50, 0, 1000, 1000}, 1);
  const Painted two = Paint(EnButtonLayout, "EN", {100, 0, 1000, 1000}, 2);
  EXPECT_EQ(two.Size.Width, 2 * one.Size.Width);
  EXPECT_NEAR(two.Size.Height, 2 * one.Size.Height, 1);

  // Along the top row and down the left column: bars of 14 px white and 8 px red.
  const Painted* both[] = {&one, &two};
  for (const Painted* p : both) {
    SCOPED_TRACE(p->Size.Width);
    // Only near the middle: the white diagonals' caps reach the edges at the corners.
    const int cx = p->Size.Width / 2, cy = p->Size.Height / 2;
    int red = 0, white = 0;
    for (int x = cx - 10; x < cx + 10; ++x) {
      if (p->At(x, 0) == kEnRed) ++red;
      if (p->At(x, 0) == kWhite) ++white;
    }
    EXPECT_EQ(red, 8);
    EXPECT_EQ(white, 6);
    red = 0;
    for (int y = cy - 10; y < cy + 10; ++y) red += p->At(0, y) == kEnRed;
    EXPECT_EQ(red, 8);
    EXPECT_EQ(p->At(cx - 9, 0), kNavy);
  }

  // The German outline is 3 px inside the edge at any scale.
  const Painted de = Paint(DeButtonLayout, "DE", {100, 0, 1000, 1000}, 2);
  const int mid = de.Size.Height / 2;
  EXPECT_TRUE(Rows(de, mid, mid, 0, 2, Outlined(kRed)));
  EXPECT_TRUE(Rows(de, mid, mid, 3, 5, kRed));
}

TEST(Flags, AHoveredButtonWithoutFlagIsShaded) {
  AppState s;  // Language "EN": the PL button shows its text
  toolkit::InputState in;
  const toolkit::Constraints c = toolkit::Exact(50, 41);
  toolkit::Ops ops;
  auto frame = [&] {
    toolkit::Reset(ops);
    toolkit::LayoutContext ctx{c, {1, 1}, base::Clock::now(), &ops, &in};
    PlButtonLayout(ctx, AppTheme(), s);
  };
  frame();
  toolkit::CollectAreas(in, ops);
  toolkit::Route(in, {toolkit::InputEvent::Kind::PointerMove, {25, 20}, {}, {}});
  ASSERT_TRUE(s.PlButton.Hovered);
  frame();
  toolkit::Image img;
  toolkit::Resize(img, 50, 41);
  toolkit::Rasterize(ops, img);
  EXPECT_EQ(PixelAt(img, 4, 20), (Color{31, 31, 31, 255}));
  EXPECT_EQ(PixelAt(img, 25, 3), (Color{31, 31, 31, 255}));
}

}  // namespace
}  // namespace ravo::utilities
