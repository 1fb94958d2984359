// The smallest window that the program allows, measured from its own screen: in it every row
// shows, each on one line but the subtitle; one pixel narrower, some row no longer does.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "ravo/utilities/main_screen.h"
#include "ravo/utilities/offices.h"
#include "ravo/utilities/translations.h"
#include "support/button_order.h"
#include "support/screen.h"
#include "toolkit/units.h"

namespace ravo::utilities {
namespace {

using ravo::testing::All;
using ravo::testing::AppTheme;
using ravo::testing::Area;
using ravo::testing::ButtonOrder;
using ravo::testing::Frame;
using ravo::testing::Lay;
using toolkit::ClickState;

const float kScales[] = {1, 1.5f, 2};

void ShowRates(AppState& s) {
  auto entry = std::make_shared<CantorEntry>();
  entry->URL = Offices().KwadratUrl;
  entry->Rate = {"4.2650", "4.3150"};
  s.Vault->LastEntry = entry;
}

// Lines of each text drawn at `sizePx`, in paint order.
std::vector<size_t> LinesAt(const Frame& f, int sizePx) {
  std::vector<size_t> out;
  for (const toolkit::OpGlyphs& g : All<toolkit::OpGlyphs>(f.Ops)) {
    if (static_cast<int>(g.SizePx) != sizePx) continue;
    std::set<float> ys;
    for (const toolkit::GlyphPos& p : g.Glyphs) ys.insert(p.Y);
    out.push_back(ys.size());
  }
  return out;
}

// What a screen of w px in `language` breaks: buttons past the right edge or taller than on one
// line, or the title and the rate lines on more than one line each.
std::vector<std::string> Broken(const std::string& language, float scale, int w, int h) {
  AppState wide, s;
  wide.Language = s.Language = language;
  ShowRates(wide);
  ShowRates(s);
  const Frame one =
      Lay(wide, scale, static_cast<int>(4000 * scale), static_cast<int>(4000 * scale));
  const Frame f = Lay(s, scale, w, h);
  std::vector<std::string> broken;
  const std::vector<const ClickState*> buttons = ButtonOrder(s), reference = ButtonOrder(wide);
  for (size_t i = 0; i < buttons.size(); ++i) {
    const auto a = Area(f.Ops, *buttons[i]);
    const auto r = Area(one.Ops, *reference[i]);
    if (!a || !r || a->X0 < 0 || a->X1 > w || a->Y1 > h || a->Y1 - a->Y0 != r->Y1 - r->Y0)
      broken.push_back("button " + std::to_string(i));
  }
  const toolkit::Metric m{scale, scale};
  if (LinesAt(f, toolkit::Sp(m, 90)) != std::vector<size_t>{1}) broken.push_back("title");
  const std::vector<size_t> rates = LinesAt(f, toolkit::Sp(m, 28));
  if (rates != std::vector<size_t>{1, 1}) broken.push_back("rates");
  for (const toolkit::OpGlyphs& g : All<toolkit::OpGlyphs>(f.Ops))
    if (g.Origin.Y + (g.Glyphs.empty() ? 0 : g.Glyphs.back().Y) > h) broken.push_back("text below");
  return broken;
}

TEST(MinimumSize, EveryRowShowsInTheSmallestWindowInEveryLanguage) {
  for (float scale : kScales) {
    const toolkit::LayoutSize min = MinimumScreenSize(AppTheme(), {scale, scale});
    for (const auto& [language, table] : translations) {
      SCOPED_TRACE(language + " at " + std::to_string(scale));
      EXPECT_EQ(Broken(language, scale, min.Width, min.Height), std::vector<std::string>{});
    }
  }
}

TEST(MinimumSize, OnePixelNarrowerSomeRowNoLongerStandsOnOneLine) {
  for (float scale : kScales) {
    SCOPED_TRACE(scale);
    const toolkit::LayoutSize min = MinimumScreenSize(AppTheme(), {scale, scale});
    bool broken = false;
    for (const auto& [language, table] : translations)
      broken = broken || !Broken(language, scale, min.Width - 1, 1 << 16).empty();
    EXPECT_TRUE(broken);
  }
}

TEST(MinimumSize, OnAWorkAreaTooSmallForTheDesktopsScaleTheScreenTakesTheLargestScaleThatFits) {
  struct Case {
    float Desktop;
    int W, H;  // the window's drawing area, as large as the work area lets it be
  };
  const Case cases[] = {
      {1.5f, 1500, 1025},  // 1920 × 1080 at 144 dpi, a 30 px panel and a title bar
      {1, 1000, 690},      // 1366 × 768 at 96 dpi with a panel
      {2, 1900, 1300},
      {1.25f, 1200, 600},
  };
  constexpr float kStep = 1.0f / 32;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Desktop) + " in " + std::to_string(c.W) + "x" +
                 std::to_string(c.H));
    const toolkit::LayoutSize atDesktop = MinimumScreenSize(AppTheme(), {c.Desktop, c.Desktop});
    ASSERT_TRUE(atDesktop.Width > c.W || atDesktop.Height > c.H)
        << "a case that needs a smaller scale";
    const float scale = FittingMetric(AppTheme(), {c.Desktop, c.Desktop}, c.W, c.H).PxPerDp;
    EXPECT_LT(scale, c.Desktop);
    for (const auto& [language, table] : translations)
      EXPECT_EQ(Broken(language, scale, c.W, c.H), std::vector<std::string>{}) << language;
    // The largest such scale: a step larger, the content no longer fits.
    const toolkit::LayoutSize larger =
        MinimumScreenSize(AppTheme(), {scale + kStep, scale + kStep});
    EXPECT_TRUE(larger.Width > c.W || larger.Height > c.H) << "at " << scale + kStep;
  }
}

TEST(MinimumSize, AWindowThatHoldsTheContentKeepsTheDesktopsScaleAndATinyOneGetsHalf) {
  for (float scale : kScales) {
    const toolkit::LayoutSize min = MinimumScreenSize(AppTheme(), {scale, scale});
    EXPECT_EQ(FittingMetric(AppTheme(), {scale, scale}, min.Width, min.Height).PxPerDp, scale);
  }
  EXPECT_EQ(FittingMetric(AppTheme(), {1.5f, 1.5f}, 200, 150).PxPerDp, 0.5f);
}

}  // namespace
}  // namespace ravo::utilities
