// The main screen's rows, read back from the operation list of one headless frame: where each
// button takes input, where text is drawn and in which colours.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/clock.h"
#include "ravo/utilities/colors.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/languages.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/office_table.h"
#include "ravo/utilities/translations.h"
#include "support/button_order.h"
#include "support/pixels.h"
#include "support/screen.h"
#include "toolkit/units.h"

namespace ravo::utilities {
namespace {

using ravo::testing::All;
using ravo::testing::Area;
using ravo::testing::ButtonOrder;
using ravo::testing::EmptyLine;
using ravo::testing::Frame;
using ravo::testing::LabelHeight;
using ravo::testing::Lay;
using ravo::testing::LayDefault;
using ravo::testing::OfficeButtonOrder;
using toolkit::Color;
using toolkit::Dp;
using toolkit::OpInputArea;
using toolkit::Sp;

// The fractional scale makes sizes such as 15 dp fall between pixels (22.5), so expected values
// have to go through Dp and Sp, which round, instead of multiplying by the scale.
const float kScales[] = {1, 1.5f, 2};

// Finds the input area that a button registered in the frame. A missing one fails the test through
// EXPECT, and the caller goes on with a default area, so the checks after it still run and report.
// ASSERT cannot be used here, because it returns without a value.
OpInputArea Must(const Frame& f, const toolkit::ClickState& c) {
  const auto a = Area(f.Ops, c);
  EXPECT_TRUE(a.has_value());
  return a.value_or(OpInputArea{});
}

// The areas of the language buttons, or of the currency buttons, in their table's order.
std::vector<OpInputArea> LanguageAreas(const Frame& f, AppState& s) {
  std::vector<OpInputArea> out;
  for (const LanguageFacts& l : kLanguages) out.push_back(Must(f, l.Button(s)));
  return out;
}
std::vector<OpInputArea> CurrencyAreas(const Frame& f, AppState& s) {
  std::vector<OpInputArea> out;
  for (const CurrencyFacts& c : kCurrencies) out.push_back(Must(f, c.Button(s)));
  return out;
}

TEST(MainScreen, LanguageButtonsAreCentredAtLeastFiftyDpWideTenDpApart) {
  for (float scale : kScales) {
    SCOPED_TRACE(scale);
    AppState s;
    const Frame f = LayDefault(s, scale);
    const std::vector<OpInputArea> row = LanguageAreas(f, s);
    int sum = 0, tallest = 0;
    for (const OpInputArea& a : row) {
      // The two-letter texts with their padding are narrower than the 50 dp minimum.
      EXPECT_EQ(a.X1 - a.X0, Dp(f.M, 50));
      sum += a.X1 - a.X0;
      tallest = std::max(tallest, a.Y1 - a.Y0);
    }
    const int group = sum + static_cast<int>(row.size() - 1) * Dp(f.M, 10);
    EXPECT_EQ(row.front().X0, (f.W - group) / 2);
    for (size_t i = 1; i < row.size(); ++i) EXPECT_EQ(row[i].X0, row[i - 1].X1 + Dp(f.M, 10)) << i;
    for (const OpInputArea& a : row) EXPECT_EQ(a.Y0, Dp(f.M, 10) + (tallest - (a.Y1 - a.Y0)) / 2);
    // Row 2 starts below the tallest button and the 10 dp under it.
    EXPECT_EQ(Must(f, kCurrencies.front().Button(s)).Y0,
              Dp(f.M, 10) + tallest + Dp(f.M, 10) + Dp(f.M, 15));
  }
}

TEST(MainScreen, CurrencyButtonsSpanThePaddedRowWithEqualGaps) {
  struct Case {
    float Scale;
    int W;
  };
  // Consecutive free widths, so the pixels that the gaps cannot share are left over at the
  // right at least once.
  const Case cases[] = {{1, 1000}, {1.5f, 1500}, {2, 2000}, {1, 400}, {1, 401}, {1, 402}, {1, 403}};
  // The flags tell whether a case left a remainder or none. With three buttons there are two gaps,
  // so a remainder means an odd free width.
  bool sawOdd = false, sawEven = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.W);
    AppState s;
    const Frame f = Lay(s, c.Scale, c.W, 1000);
    const std::vector<OpInputArea> row = CurrencyAreas(f, s);
    const int gaps = static_cast<int>(row.size()) - 1;
    // What the buttons leave of the row inside its 10 dp side margins. Integer division shares it
    // out: 101 px over two gaps gives 50 px each, and the last button ends 1 px before the right
    // margin.
    int free = c.W - 2 * Dp(f.M, 10);
    for (const OpInputArea& a : row) free -= a.X1 - a.X0;
    // With nothing free there would be no gaps to share out, and the equalities below would not
    // describe the layout. The narrow windows have a test of their own.
    ASSERT_GT(free, 0);
    (free % gaps ? sawOdd : sawEven) = true;
    EXPECT_EQ(row.front().X0, Dp(f.M, 10));
    for (size_t i = 1; i < row.size(); ++i) {
      EXPECT_EQ(row[i].X0 - row[i - 1].X1, free / gaps) << i;
      EXPECT_EQ(row[i].Y0, row[0].Y0) << i;
    }
    EXPECT_EQ(row.back().X1, c.W - Dp(f.M, 10) - free % gaps);
  }
  EXPECT_TRUE(sawOdd && sawEven) << "the table should cover a width left over and none";
}

TEST(MainScreen, CurrencyButtonsTouchInAWindowTooNarrowForThem) {
  // The last button gets what is left of the row and fills it. (Where less is left than its
  // padding, it collapses to nothing and the row's leftover becomes the gaps again.)
  for (int w : {220, 200, 180}) {
    SCOPED_TRACE(w);
    AppState s;
    const Frame f = Lay(s, 1, w, 1000);
    const std::vector<OpInputArea> row = CurrencyAreas(f, s);
    // The scale is 1 throughout this test, so the 10 dp side margin is 10 px.
    EXPECT_EQ(row.front().X0, 10);
    // With the gaps gone each button starts where the one before it ends, and together they cover
    // w - 20 px, which is 160 px for the narrowest window.
    for (size_t i = 1; i < row.size(); ++i) EXPECT_EQ(row[i].X0, row[i - 1].X1) << i;
    EXPECT_EQ(row.back().X1, w - 10);
  }
}

// The tops of the rows below the currency buttons, from the sizes of the elements in them.
struct Rows {
  int TitleTop, SubtitleTop, OfficeTop;
};
// Adds the rows up from the measured bottom of the EUR button, so only the rows below it are
// predicted. The frame must therefore hold that button's area, and `s` must be the state it was
// laid out from. Without a known language each label is replaced by one empty line of the same
// text size.
Rows ExpectedRows(const Frame& f, const AppState& s, bool knownLanguage) {
  const toolkit::Metric& m = f.M;
  const OpInputArea eur = *Area(f.Ops, s.EurButton);
  Rows r;
  r.TitleTop = eur.Y1 + Dp(m, 15);
  const LanguageTable& t = LanguageOf(s.Language);
  // The title wraps inside a 10 dp margin on each side, while the subtitle is measured over the
  // full window width; their expected X origins differ in the same way.
  const int inner = f.W - 2 * Dp(m, 10);
  const int title = knownLanguage
                        ? LabelHeight(TextOf(t, "title"), 90, toolkit::weight::kBold, inner, m)
                        : EmptyLine(Sp(m, 90));
  // TitleTop is the top of the title's row, not of its text, which lies 100 dp lower. With the EUR
  // button ending at 80 px at scale 1, the row starts at 95, the text at 195 and the subtitle 15
  // px below the text.
  r.SubtitleTop = r.TitleTop + Dp(m, 100) + title + Dp(m, 15);
  const int subtitle =
      knownLanguage ? LabelHeight(TextOf(t, "subtitle"), 18, toolkit::weight::kNormal, f.W, m)
                    : EmptyLine(Sp(m, 18));
  // The spacer between the subtitle and the offices is as high as an empty line of 22 sp text, and
  // no further margin is added.
  r.OfficeTop = r.SubtitleTop + subtitle + EmptyLine(Sp(m, 22));
  return r;
}

TEST(MainScreen, TitleSubtitleSpacerAndFullWidthOfficeButtonsStackDownTheWindow) {
  for (float scale : kScales) {
    SCOPED_TRACE(scale);
    AppState s;
    const Frame f = LayDefault(s, scale);
    const Rows r = ExpectedRows(f, s, true);

    bool sawTitle = false, sawSubtitle = false;
    for (const toolkit::OpGlyphs& g : All<toolkit::OpGlyphs>(f.Ops)) {
      if (g.C == AppColors.Title) {
        sawTitle = true;
        EXPECT_EQ(g.SizePx, Sp(f.M, 90));
        EXPECT_EQ(g.Origin.X, Dp(f.M, 10));
        EXPECT_EQ(g.Origin.Y, r.TitleTop + Dp(f.M, 100));
        EXPECT_EQ(g.Glyphs.size(), 4u) << "Ravo";
      } else if (g.SizePx == Sp(f.M, 18)) {
        sawSubtitle = true;
        EXPECT_EQ(g.C, AppColors.Text);
        EXPECT_EQ(g.Origin.X, 0);
        EXPECT_EQ(g.Origin.Y, r.SubtitleTop);
      }
    }
    EXPECT_TRUE(sawTitle);
    EXPECT_TRUE(sawSubtitle);

    // The office rows in the office table's order, each its button's text high.
    int top = r.OfficeTop;
    for (const OfficeFacts& office : kOffices) {
      const OfficeButton* button = OfficeButtonOf(office.Key);
      ASSERT_NE(button, nullptr) << office.Key;
      SCOPED_TRACE(button->Label);
      const OpInputArea a = Must(f, button->Button(s));
      EXPECT_EQ(a.X0, 0);
      EXPECT_EQ(a.X1, f.W);
      EXPECT_EQ(a.Y0, top);
      const int text =
          LabelHeight(std::string(button->Label), 16, toolkit::weight::kNormal, f.W, f.M);
      EXPECT_EQ(a.Y1 - a.Y0, text + 2 * Dp(f.M, 2));
      top = a.Y1 + Dp(f.M, 10);
    }
    EXPECT_TRUE(All<toolkit::OpStrokeRoundRect>(f.Ops).empty()) << "no office is selected";
  }
}

TEST(MainScreen, WhileLoadingABarStandsInForEachOfficeButton) {
  const Color track{50, 50, 50, 200};
  for (float scale : kScales) {
    SCOPED_TRACE(scale);
    AppState idle;
    const int officeTop = Must(LayDefault(idle, scale), kOfficeButtons.front().Button(idle)).Y0;

    AppState s;
    s.IsLoading = true;
    s.IsLoadingStart = base::Clock::now();
    const Frame f = LayDefault(s, scale);
    for (const toolkit::ClickState* office : OfficeButtonOrder(s))
      EXPECT_FALSE(Area(f.Ops, *office));
    EXPECT_EQ(All<OpInputArea>(f.Ops).size(), kLanguages.size() + kCurrencies.size())
        << "languages and currencies";

    std::vector<toolkit::OpFillRoundRect> bars;
    for (const auto& r : All<toolkit::OpFillRoundRect>(f.Ops))
      if (r.C == track) bars.push_back(r);
    ASSERT_EQ(bars.size(), kOffices.size());
    const int step = Dp(f.M, 12) + Dp(f.M, 15);
    for (int i = 0; i < static_cast<int>(bars.size()); ++i) {
      EXPECT_EQ(bars[i].Y0, officeTop + i * step) << i;
      EXPECT_EQ(bars[i].Y1, officeTop + i * step + Dp(f.M, 12)) << i;
      EXPECT_EQ(bars[i].X0, Dp(f.M, 15));
      EXPECT_EQ(bars[i].X1, f.W - Dp(f.M, 15));
    }
  }
}

// Keys that are no office's: each key in another case, cut short or with more after it
// (SelectedCantor is compared with the key as a whole, case-sensitively).
std::vector<std::string> NearMisses(std::string_view key) {
  std::string capital(key);
  capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
  return {capital, std::string(key.substr(0, key.size() - 1)), std::string(key) + " "};
}

TEST(MainScreen, OnlyTheSelectedOfficeCarriesItsOutline) {
  for (float scale : kScales) {
    AppState plain;
    const Frame g = LayDefault(plain, scale);
    for (size_t row = 0; row < kOfficeButtons.size(); ++row) {
      const OfficeButton& office = kOfficeButtons[row];
      SCOPED_TRACE(::testing::Message() << office.Key << " at " << scale);
      AppState s;
      s.SelectedCantor = office.Key;
      const Frame f = LayDefault(s, scale);
      const auto outlines = All<toolkit::OpStrokeRoundRect>(f.Ops);
      ASSERT_EQ(outlines.size(), 1u);
      const toolkit::OpStrokeRoundRect& o = outlines[0];
      const OpInputArea a = Must(f, office.Button(s));
      const int width = Dp(f.M, 2);
      const int insetPx = (width + 1) / 2;  // whole pixels
      const float inset = static_cast<float>(insetPx);
      EXPECT_EQ(o.C, ChosenColor(row));
      EXPECT_EQ(o.Width, width);
      EXPECT_EQ(o.Radius, Dp(f.M, 4));
      EXPECT_EQ(o.X0, a.X0 + inset);
      EXPECT_EQ(o.Y0, a.Y0 + inset);
      EXPECT_EQ(o.X1, a.X1 - inset);
      EXPECT_EQ(o.Y1, a.Y1 - inset);
      // The outline leaves the button's size and the rows below it where they were.
      const OfficeButton& last = kOfficeButtons.back();
      EXPECT_EQ(Must(f, last.Button(s)).Y1, Must(g, last.Button(plain)).Y1);
      for (const std::string& miss : NearMisses(office.Key)) {
        AppState m;
        m.SelectedCantor = miss;
        EXPECT_TRUE(All<toolkit::OpStrokeRoundRect>(LayDefault(m, scale).Ops).empty()) << miss;
      }
    }
  }
}

TEST(MainScreen, TheFocusRingOfTheSelectedOfficeLiesInsideItsOutline) {
  // The outline is stroked over the button's edge, where the ring of a button as wide as the
  // window lies: the ring goes inside the outline, and both show.
  const Color white{255, 255, 255, 255}, black{0, 0, 0, 255};
  for (float scale : kScales) {
    for (const OfficeButton& office : kOfficeButtons) {
      SCOPED_TRACE(::testing::Message() << office.Key << " at " << scale);
      AppState s;
      s.SelectedCantor = office.Key;
      office.Button(s).Focused = office.Button(s).FocusRing = true;
      const Frame f = LayDefault(s, scale);
      toolkit::Image image;
      toolkit::Resize(image, f.W, f.H);
      toolkit::Rasterize(f.Ops, image);
      const OpInputArea a = Must(f, office.Button(s));
      const int x = (a.X0 + a.X1) / 2, outline = Dp(f.M, 2), line = Dp(f.M, 2);
      EXPECT_EQ(ravo::testing::PixelAt(image, x, a.Y0 + outline / 2), LookOf(office).Outline);
      EXPECT_EQ(ravo::testing::PixelAt(image, x, a.Y0 + outline + line / 2), white);
      EXPECT_EQ(ravo::testing::PixelAt(image, x, a.Y0 + outline + line + line / 2), black);
    }
  }
}

TEST(MainScreen, RowsThatNoLongerFitGetNoHeightInAShortWindow) {
  for (float scale : {1.0f, 2.0f}) {
    for (int h = 0; h <= 1000; h += 23) {
      SCOPED_TRACE(::testing::Message() << h << " px high at " << scale);
      AppState s;
      const Frame f = Lay(s, scale, static_cast<int>(1000 * scale), h);
      const auto areas = All<OpInputArea>(f.Ops);
      ASSERT_EQ(areas.size(), ButtonOrder(s).size());
      for (const OpInputArea& a : areas) {
        EXPECT_GE(a.Y0, 0);
        EXPECT_LE(a.Y1, h);
        EXPECT_GE(a.Y1, a.Y0);
      }
    }
  }
  // The language and currency rows take 137 px; the office rows get a maximum height of 0.
  AppState s;
  const Frame f = Lay(s, 1, 1000, 150);
  for (const toolkit::ClickState* c : OfficeButtonOrder(s)) {
    const OpInputArea a = Must(f, *c);
    EXPECT_EQ(a.Y0, a.Y1);
    EXPECT_EQ(a.X1, 1000);
  }
  EXPECT_GT(Must(f, kCurrencies.front().Button(s)).Y1 - Must(f, kCurrencies.front().Button(s)).Y0,
            0);
}

TEST(MainScreen, AnUnknownLanguageLeavesOneEmptyLineForTitleAndSubtitle) {
  for (float scale : kScales) {
    SCOPED_TRACE(scale);
    AppState s;
    s.Language = "FR";
    const Frame f = LayDefault(s, scale);
    for (const toolkit::OpGlyphs& g : All<toolkit::OpGlyphs>(f.Ops)) {
      EXPECT_NE(g.C, AppColors.Title);
      EXPECT_NE(g.SizePx, Sp(f.M, 18));
    }
    const Rows r = ExpectedRows(f, s, false);
    EXPECT_EQ(Must(f, kOfficeButtons.front().Button(s)).Y0, r.OfficeTop);
  }
}

TEST(MainScreen, TheSelectedCurrencyIsYellowWithDarkTextTheOthersDarkWithWhiteText) {
  const Color white{255, 255, 255, 255};
  // Each code of the table selects its row; a code in small letters, none or a longer one
  // selects none (-1).
  std::vector<std::pair<std::string, int>> cases = {{"", -1}};
  for (size_t row = 0; row < kCurrencies.size(); ++row) {
    const std::string code(kCurrencies[row].Code);
    cases.emplace_back(code, static_cast<int>(row));
    cases.emplace_back(base::AsciiLowered(code), -1);
    cases.emplace_back(code + "O", -1);
  }
  for (const auto& [currency, selected] : cases) {
    SCOPED_TRACE(currency);
    AppState s;
    s.Currency = currency;
    const Frame f = LayDefault(s, 1);
    for (int i = 0; i < static_cast<int>(kCurrencies.size()); ++i) {
      const OpInputArea a = Must(f, kCurrencies[i].Button(s));
      // The button's background is the rounded rectangle over its area; its text comes next.
      std::optional<Color> bg, text;
      for (const toolkit::Op& op : f.Ops.List) {
        const auto* r = std::get_if<toolkit::OpFillRoundRect>(&op);
        if (!bg && r && r->X0 == a.X0 && r->Y0 == a.Y0 && r->X1 == a.X1 && r->Y1 == a.Y1) {
          bg = r->C;
        } else if (const auto* g = std::get_if<toolkit::OpGlyphs>(&op); bg && g && !text) {
          text = g->C;
          EXPECT_EQ(g->SizePx, 16);
        }
      }
      ASSERT_TRUE(bg && text) << i;
      EXPECT_EQ(*bg, i == selected ? ChosenColor(i) : AppColors.Dark) << i;
      EXPECT_EQ(*text, i == selected ? AppColors.Dark : white) << i;
    }
  }
}

}  // namespace
}  // namespace ravo::utilities
