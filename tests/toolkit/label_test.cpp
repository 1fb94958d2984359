// Shaping, face choice, line breaking and the label element, with the program's two faces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/fonts.h"
#include "toolkit/label.h"
#include "toolkit/theme.h"

namespace {

using namespace toolkit;

// One shaper serves the whole suite, so its cache carries over from test to test. Label inherits
// the set-up and tear-down, so that suite builds a shaper of its own.
struct Text : ::testing::Test {
  static void SetUpTestSuite() { shaper = NewShaper(ravo::testing::ProgramFonts()); }
  static void TearDownTestSuite() { shaper.reset(); }
  static std::shared_ptr<TextShaper> shaper;

  // The width of a text on one unbroken line.
  static float Width(std::string_view text, int sizePx = 16) {
    TextParams p;
    p.SizePx = sizePx;
    p.MaxWidth = 1 << 20;
    const TextLayout t = LayoutText(*shaper, text, p);
    EXPECT_EQ(t.Lines.size(), 1u) << text;
    // ASSERT macros need a function that returns nothing, so the check above does not stop here;
    // at() throws if there is no line.
    return t.Lines.at(0).Width;
  }
  // Cuts each line out of the text by its byte range. Trailing spaces are dropped so that expected
  // lines can be written without the space at a break.
  static std::vector<std::string> Lines(std::string_view text, int maxWidth, int sizePx = 16) {
    TextParams p;
    p.SizePx = sizePx;
    p.MaxWidth = maxWidth;
    const TextLayout t = LayoutText(*shaper, text, p);
    std::vector<std::string> out;
    for (const TextLine& l : t.Lines) {
      std::string s(text.substr(l.Begin, l.End - l.Begin));
      while (!s.empty() && s.back() == ' ') s.pop_back();
      out.push_back(s);
      // Only a single letter may be wider than the line.
      if (s.size() <= 1) continue;
      // The small allowance absorbs rounding in the summed float widths.
      EXPECT_LE(l.Width, static_cast<float>(maxWidth) + 0.01f) << s;
    }
    return out;
  }
};
std::shared_ptr<TextShaper> Text::shaper;

// Face 0 is the choice for normal weight and face 1 for bold. Weights between or beyond them go to
// one of the two, and an unknown typeface name or a missing style still yields a face rather than
// an error.
TEST_F(Text, PicksTheFaceByWeightAndStyle) {
  const struct {
    FontDescriptor Want;
    size_t Face;
  } cases[] = {
      {{"", FontStyle::Regular, weight::kNormal}, 0},
      {{"", FontStyle::Regular, weight::kBold}, 1},
      {{"", FontStyle::Regular, weight::kLight}, 0},  // lighter first: nothing lighter, so up
      {{"", FontStyle::Regular, weight::kThin}, 0},
      {{"", FontStyle::Regular, weight::kMedium}, 0},    // medium falls back to lighter first
      {{"", FontStyle::Regular, weight::kSemiBold}, 1},  // heavier first
      {{"", FontStyle::Regular, weight::kBlack}, 1},
      {{"", FontStyle::Italic, weight::kBold}, 1},  // no italic face: the regular ones serve
      {{"Some Typeface", FontStyle::Regular, weight::kBold}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(PickFace(*shaper, c.Want), c.Face) << c.Want.Weight;
}

TEST_F(Text, WrapsAtWordsAndInsideAWordOnlyWhenItAloneDoesNotFit) {
  const std::string pl = "Kursy wymiany walut od lokalnych kantorów";
  // The wider of the two expected lines, rounded up to whole pixels: the tightest limit at which
  // both still fit.
  const int two = static_cast<int>(
      std::ceil(std::max(Width("Kursy wymiany walut"), Width("od lokalnych kantorów"))));
  // Makes sure one more word would not fit; otherwise the break after walut would prove nothing.
  ASSERT_GT(Width("Kursy wymiany walut od"), static_cast<float>(two));
  EXPECT_EQ(Lines(pl, two),
            (std::vector<std::string>{"Kursy wymiany walut", "od lokalnych kantorów"}));
  EXPECT_EQ(Lines(pl, 100000), std::vector<std::string>{pl});

  // A word wider than the line is split between letters, as many as fit on each line.
  const std::string word = "Supercalifragilistic";
  const int narrow = static_cast<int>(std::ceil(Width("Super")));
  ASSERT_GT(Width("Superc"), static_cast<float>(narrow));
  const auto pieces = Lines(word, narrow);
  // Stops the test here if there are too few pieces, before the first one is read.
  ASSERT_GE(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], "Super");
  // Joined up again, the pieces must give the word back, so no letter is lost or doubled at a
  // break.
  std::string joined;
  for (const auto& p : pieces) {
    EXPECT_FALSE(p.empty());
    joined += p;
  }
  EXPECT_EQ(joined, word);
  // A short word before it keeps its own line rather than being split off the long one.
  EXPECT_EQ(Lines("a " + word, narrow).at(0), "a");
  // With no room at all, every letter is a line of its own.
  EXPECT_EQ(Lines("ab", 0), (std::vector<std::string>{"a", "b"}));
}

// A line feed at the very end opens no further line, while an empty line in the middle is kept.
// The carriage return is not part of its line: Lines strips only spaces, so it would show up in
// the result.
TEST_F(Text, LineFeedsEndLines) {
  EXPECT_EQ(Lines("a\nb", 1000), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Lines("a\n", 1000), (std::vector<std::string>{"a"}));
  EXPECT_EQ(Lines("a\r\n\nb", 1000), (std::vector<std::string>{"a", "", "b"}));
}

// Kanit: 1000 units per em, ascent 1100, descent 395, line gap 0.
TEST_F(Text, LinesAreSpacedByTheTextSizeAndMeasuredByTheirGlyphBoxes) {
  TextParams p;
  p.SizePx = 16;
  p.MaxWidth = 1000;
  const TextLayout t = LayoutText(*shaper, "a\nb\nc", p);
  ASSERT_EQ(t.Lines.size(), 3u);
  // Ascent 17.6 -> 18; then 1.2 x 16 = 19.2 px apart, rounded per line.
  EXPECT_EQ(t.Lines[0].BaselineY, 18);
  EXPECT_EQ(t.Lines[1].BaselineY, 18 + 19);
  EXPECT_EQ(t.Lines[2].BaselineY, 18 + 38);
  EXPECT_EQ(t.Height, 18 + 38 + 7);  // descent 6.32 -> 7
  // Taken from the first line and counted from the bottom: 63 − 18 = 45.
  EXPECT_EQ(t.Baseline, t.Height - 18);
  EXPECT_EQ(t.Width, static_cast<int>(std::ceil(std::max({Width("a"), Width("b"), Width("c")}))));
}

// The same address and an unchanged count together show that the second call was answered from the
// cache. The face is part of the key, so the same text in the other face has its own entry.
TEST_F(Text, ShapedParagraphsAreCached) {
  const ShapedParagraph& a = ShapeParagraph(*shaper, 0, "Exchange rates");
  const size_t cached = shaper->Cached;
  const ShapedParagraph& b = ShapeParagraph(*shaper, 0, "Exchange rates");
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(shaper->Cached, cached);
  EXPECT_NE(&ShapeParagraph(*shaper, 1, "Exchange rates"), &a);  // per face
}

TEST_F(Text, NeverFallsBackToOtherFonts) {
  const ShapedParagraph& sp = ShapeParagraph(*shaper, 0, "漢");
  // Three bytes of UTF-8 make one character and so one glyph, not three.
  ASSERT_EQ(sp.Glyphs.size(), 1u);
  EXPECT_EQ(sp.Glyphs[0].Id, 0u);  // the face's own missing-glyph box
}

TEST_F(Text, MalformedTextLaysOutWithoutHarm) {
  TextParams p;
  p.MaxWidth = 50;
  // The last text is given with its length, since the zero byte inside would otherwise end it
  // after the first letter.
  for (std::string_view t : std::initializer_list<std::string_view>{
           "\xff\xfe", "ab\xc3", "\xe2\x80\xa8x", std::string_view("a\0b", 3)}) {
    const TextLayout l = LayoutText(*shaper, t, p);
    EXPECT_FALSE(l.Lines.empty());
  }
}

// Adds a theme built on the suite's shaper and a fresh list of operations for each test, with one
// pixel per unit and no input state.
struct Label : Text {
  toolkit::Ops Ops;
  UiTheme Theme = NewTheme(shaper);
  LayoutContext Ctx(Constraints c) { return LayoutContext{c, {1, 1}, {}, &Ops, nullptr}; }
};

TEST_F(Label, EmptyTextIsOneLineOfTheFirstFaceHigh) {
  // 22 px: ascent 24.2 -> 25, descent 8.69 -> 9, line gap 0.
  for (const char* text : {"", "\n"}) {
    for (int w :
         {weight::kNormal, weight::kBold}) {  // the first face measures, whatever the weight
      LabelStyle s = MakeLabel(Theme, 22, text);
      s.Font.Weight = w;
      LayoutContext ctx = Ctx({0, 0, 500, 500});
      // No width, but a full line's height: 25 + 9 = 34, with the baseline 9 px above the bottom.
      EXPECT_EQ(LayoutLabel(ctx, s), (LayoutSize{0, 34, 9})) << text << w;
      ctx.C.MinW = 300;
      EXPECT_EQ(LayoutLabel(ctx, s), (LayoutSize{300, 34, 9}));
    }
  }
  // None of these layouts painted anything.
  EXPECT_TRUE(Ops.List.empty());
}

TEST_F(Label, SizeIsTheTextClampedToTheConstraints) {
  const int w = static_cast<int>(std::ceil(Width("Ravo")));
  LayoutContext ctx = Ctx({0, 0, 1000, 1000});
  // At 16 px the ascent rounds up to 18 and the descent to 7, together 25.
  EXPECT_EQ(LayoutLabel(ctx, Body(Theme, "Ravo")), (LayoutSize{w, 25, 7}));
  ctx.C = {0, 0, 1000, 10};
  EXPECT_EQ(LayoutLabel(ctx, Body(Theme, "Ravo")).Height, 10);
  ctx.C = {200, 40, 1000, 1000};
  // The 15 px of added height go below the text, so the baseline rises from 7 to 22.
  EXPECT_EQ(LayoutLabel(ctx, Body(Theme, "Ravo")), (LayoutSize{200, 40, 22}));
}

TEST_F(Label, AlignsEachLineWithinItsWidth) {
  const std::string text = "Kursy wymiany walut od lokalnych kantorów";
  // One pixel less than the text up to lokalnych needs, so that word moves to the second line.
  const int max = static_cast<int>(std::ceil(Width("Kursy wymiany walut od lokalnych"))) - 1;
  TextParams p;
  p.SizePx = 16;
  p.MaxWidth = max;
  // Laid out without alignment, this gives the reference positions that the label's glyphs are
  // compared with.
  const TextLayout t = LayoutText(*shaper, text, p);
  ASSERT_EQ(t.Lines.size(), 2u);
  for (TextAlign a : {TextAlign::Start, TextAlign::Middle, TextAlign::End}) {
    Ops.List.clear();
    LabelStyle s = Body(Theme, text);
    s.Alignment = a;
    // Minimum and maximum are equal, which fixes the label's width and with it the room beside
    // each line.
    LayoutContext ctx = Ctx({max, 0, max, 1000});
    EXPECT_EQ(LayoutLabel(ctx, s).Width, max);
    ASSERT_EQ(Ops.List.size(), 1u);
    const auto& g = std::get<OpGlyphs>(Ops.List[0]);
    for (const TextLine& line : t.Lines) {
      // The shift is cut to whole pixels: 7.5 px of room would move a line by 7 at the end and by
      // 3 in the middle.
      const float room = static_cast<float>(max) - line.Width;
      const float want = a == TextAlign::Start ? 0
                         : a == TextAlign::End ? std::floor(room)
                                               : std::floor(room / 2);
      // Without room to spare, all three alignments would give the same position.
      EXPECT_GT(room, 1);
      EXPECT_FLOAT_EQ(g.Glyphs.at(line.FirstGlyph).X, want + t.Glyphs[line.FirstGlyph].X);
    }
  }
}

TEST_F(Label, HeadlineAndBodyPresets) {
  const LabelStyle h = Headline(Theme, "x"), b = Body(Theme, "x");
  EXPECT_EQ(h.TextSizeSp, 96);
  EXPECT_EQ(h.Font.Weight, weight::kLight);
  EXPECT_EQ(b.TextSizeSp, 16);
  EXPECT_EQ(b.Font, (FontDescriptor{"", FontStyle::Regular, weight::kNormal}));
  EXPECT_EQ(b.C, (Color{0, 0, 0, 255}));
  EXPECT_EQ(b.Alignment, TextAlign::Start);
}

}  // namespace
