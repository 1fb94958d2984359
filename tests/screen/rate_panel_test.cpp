/*
 * Tests the panel that shows the last fetched rates, as a layout and as text. LayoutVaultLinks
 * reads the entry from the state's vault and adds operations to a list, which is rasterized later,
 * perhaps after the entry has been replaced. PanelTextOf turns an entry and a language into either
 * a buy and a sell line or one failure line. The entry's address decides how its rates are read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "base/ascii.h"
#include "ravo/utilities/offices.h"
#include "ravo/utilities/rate_panel.h"
#include "support/screen.h"
#include "toolkit/raster.h"

namespace ravo::utilities {
namespace {

// The panel alone, laid out into `ops` in a column 1000 px wide at 1 px per dp.
toolkit::LayoutSize LayPanel(AppState& s, toolkit::Ops& ops) {
  toolkit::LayoutContext ctx{{0, 0, 1000, 1000}, {1, 1}, base::Clock::now(), &ops, nullptr};
  return LayoutVaultLinks(ctx, testing::AppTheme(), s);
}

TEST(RatePanel, AFreshStateShowsNoPanel) {
  AppState s;
  toolkit::Ops ops;
  const toolkit::LayoutSize size = LayPanel(s, ops);
  EXPECT_EQ(size.Width, 0);
  EXPECT_EQ(size.Height, 0);
  EXPECT_TRUE(ops.List.empty());
}

TEST(RatePanel, AnEntryIsReleasedOnceReplacedAndTheFrameThatShowedItDrawsWithoutIt) {
  AppState s;
  // An entry holds the office's address, its two rates and an error text; the empty error marks it
  // as a success.
  s.Vault->LastEntry = std::make_shared<const CantorEntry>(
      CantorEntry{Offices().KwadratUrl, {"4,2150", "4,3050"}, ""});
  // A weak pointer watches the entry without keeping it alive, so it expires once the vault and
  // anything that drew the entry have let go.
  const std::weak_ptr<const CantorEntry> shown = s.Vault->LastEntry;
  toolkit::Ops ops;
  EXPECT_GT(LayPanel(s, ops).Height, 0);
  EXPECT_EQ(testing::All<toolkit::OpGlyphs>(ops).size(), 2u) << "the buy and the sell line";

  {
    // The lock guards LastEntry and is held only for this block. Assigning drops the vault's
    // reference, so the old entry survives only if someone else still owns it.
    std::lock_guard lock(s.Vault->Mu);  // as a fetch task stores its outcome
    s.Vault->LastEntry =
        std::make_shared<const CantorEntry>(CantorEntry{Offices().KwadratUrl, {}, "boom"});
  }
  EXPECT_TRUE(shown.expired()) << "the panel kept a hold on an entry it has drawn";
  toolkit::Image img;
  toolkit::Resize(img, 1000, 1000);
  // The old entry is gone by now, so an operation that pointed into its text would read freed
  // memory here.
  toolkit::Rasterize(ops, img);  // the frame's operations own what they draw
}

TEST(RatePanelText, ShowsRatesPerOfficeAndLanguage) {
  const OfficeUrls& u = Offices();
  std::string upperKwadrat = u.KwadratUrl;
  for (char& c : upperKwadrat) c = base::AsciiUpper(c);
  struct Case {
    std::string Url, Buy, Sell, Lang, WantBuy, WantSell;
  };
  // Tadek quotes per hundred units, so 421.50 is shown as 4.215, while the other two quote per
  // unit and may use a decimal comma. A language without a table has empty labels, which leaves
  // only the colon before the rate.
  const Case cases[] = {
      {u.KwadratUrl, "4,2150", "4,3050", "EN", "Buy: 4.215 PLN", "Sell: 4.305 PLN"},
      {u.SupersamUrl, "4.2600", "4.3100", "PL", "Kupno: 4.260 PLN", "Sprzedaż: 4.310 PLN"},
      {u.TadekUrl, "421.50", "436.90", "PL", "Kupno: 4.215 PLN", "Sprzedaż: 4.369 PLN"},
      {u.TadekUrl, "398.5", "406.10", "DE", "Kaufen: 3.985 PLN", "Verkaufen: 4.061 PLN"},
      // Any address but Kwadrat's and SuperSam's, even one differing only in case, is Tadek's.
      {upperKwadrat, "425", "430", "EN", "Buy: 4.250 PLN", "Sell: 4.300 PLN"},
      {u.KwadratUrl, "-1", "1e2", "EN", "Buy: -1.000 PLN", "Sell: 100.000 PLN"},
      {u.KwadratUrl, "4.2150", "4.3050", "FR", ": 4.215 PLN", ": 4.305 PLN"},
  };
  for (const Case& c : cases) {
    const PanelText p = PanelTextOf(CantorEntry{c.Url, {c.Buy, c.Sell}, ""}, c.Lang);
    EXPECT_FALSE(p.Failed) << c.Url << " " << c.Buy << ": " << p.FailureLine;
    EXPECT_EQ(p.BuyLine, c.WantBuy) << c.Url;
    EXPECT_EQ(p.SellLine, c.WantSell) << c.Url;
  }
}

TEST(RatePanelText, FailuresAndUnreadableRatesBecomeTheFailureLine) {
  const OfficeUrls& u = Offices();
  struct Case {
    CantorEntry Entry;
    std::string Lang, Want;
  };
  // An error in the entry takes precedence over its rates, and of two unreadable rates the buy
  // rate is reported. Tadek's rates get no comma replacement, so "421,50" fails where Kwadrat's
  // "4,2150" is read. The message quotes the text as fetched, not as changed for reading.
  const Case cases[] = {
      {{u.KwadratUrl, {}, "currency EUR not found"}, "DE", "Fehler: currency EUR not found"},
      {{u.TadekUrl, {}, "Error with fetching: x"}, "PL", "Błąd: Error with fetching: x"},
      {{u.SupersamUrl, {}, "boom"}, "EN", "Error: boom"},
      {{u.SupersamUrl, {}, "boom"}, "XX", ": boom"},
      // A failed entry's rates are not read, whatever they hold.
      {{u.KwadratUrl, {"4.1", "4.2"}, "boom"}, "EN", "Error: boom"},
      // Only the first comma becomes a point: "1.234,5" is no number.
      {{u.SupersamUrl, {"1,234,5", "4.3"}, ""},
       "EN",
       "Error: the buy rate \"1,234,5\" cannot be read as a number"},
      {{u.TadekUrl, {"421,50", "436.90"}, ""},
       "EN",
       "Error: the buy rate \"421,50\" cannot be read as a number"},
      {{u.TadekUrl, {"421.50", "n/a"}, ""},
       "PL",
       "Błąd: the sell rate \"n/a\" cannot be read as a number"},
      {{u.KwadratUrl, {"", ""}, ""}, "EN", "Error: the buy rate \"\" cannot be read as a number"},
  };
  for (const Case& c : cases) {
    const PanelText p = PanelTextOf(c.Entry, c.Lang);
    EXPECT_TRUE(p.Failed) << c.Want;
    EXPECT_EQ(p.FailureLine, c.Want);
    // A failed panel leaves the buy line empty, so no rate can appear beside the error.
    EXPECT_EQ(p.BuyLine, "");
  }
}

}  // namespace
}  // namespace ravo::utilities
