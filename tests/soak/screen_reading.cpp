#include "soak/screen_reading.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <vector>

#include "ravo/utilities/colors.h"
#include "support/pixels.h"
#include "support/screen.h"
#include "toolkit/raster.h"

namespace ravo::soak {

namespace {

using toolkit::Color;
using utilities::AppColors;

constexpr int kSide = 1000;  // the window at one px per dp

// The flags' colours that no other button shows: each is painted over its button, unclipped,
// so it shows even under a press ripple.
const std::array<Color, 3> kFlagColours = {
    Color{200, 16, 46, 255},  // the British flag's red
    Color{255, 0, 0, 255},    // the Polish flag's red
    Color{255, 204, 0, 255},  // the German flag's gold
};
// The selection outline of each office.
const std::array<Color, 3> kOutlines = {AppColors.Accent1, AppColors.Accent2, AppColors.Accent3};

Box BoxOf(const toolkit::Ops& ops, const toolkit::ClickState& c) {
  const std::optional<toolkit::OpInputArea> a = testing::Area(ops, c);
  return a ? Box{a->X0, a->Y0, a->X1, a->Y1} : Box{};
}

// The rows of an image where a pixel has exactly colour `c`: first and last, or none.
std::pair<int, int> RowsOf(const toolkit::Image& img, Color c) {
  int first = INT_MAX, last = -1;
  for (int y = 0; y < img.Height; ++y) {
    for (int x = 0; x < img.Width; ++x) {
      if (testing::PixelAt(img, x, y) == c) {
        first = std::min(first, y), last = y;
        break;
      }
    }
  }
  return {first, last};
}

// The screen with `entry` in the vault, rendered.
toolkit::Image Rendered(const std::string& language, const utilities::CantorEntry& entry) {
  utilities::AppState s;
  s.Language = language;
  s.Vault->LastEntry = std::make_shared<utilities::CantorEntry>(entry);
  const testing::Frame f = testing::Lay(s, 1, kSide, kSide);
  toolkit::Image img;
  toolkit::Resize(img, kSide, kSide);
  toolkit::Rasterize(f.Ops, img);
  return img;
}

int Count(const testing::Capture& c, const Box& b, Color want) {
  int n = 0;
  for (int y = std::max(0, b.Y0); y < std::min(c.Height, b.Y1); ++y)
    for (int x = std::max(0, b.X0); x < std::min(c.Width, b.X1); ++x) n += c.At(x, y) == want;
  return n;
}

// Pixels of the selected currency's yellow, also when shaded for focus (223,223,0) or under a
// press ripple, a grey (204,204,204) at most 70 % opaque: red and green stay high and blue at
// least 50 below red. Black buttons, greys and white text have blue equal to red.
int Yellowish(const testing::Capture& c, const Box& b) {
  int n = 0;
  for (int y = b.Y0; y < b.Y1; ++y) {
    for (int x = b.X0; x < b.X1; ++x) {
      const Color p = c.At(x, y);
      n += p.R >= 150 && p.G >= 150 && p.R - p.B >= 50;
    }
  }
  return n;
}

template <class T, class Pred>
std::string Only(const std::array<Named<T>, 3>& items, Pred holds) {
  std::string found = "?";
  int n = 0;
  for (size_t i = 0; i < items.size(); ++i)
    if (holds(i)) found = items[i].Name, ++n;
  return n == 1 ? found : "?";
}

}  // namespace

ScreenMap MapScreen() {
  ScreenMap m;
  utilities::AppState s;
  const testing::Frame f = testing::Lay(s, 1, kSide, kSide);
  m.Languages = {{{"EN", BoxOf(f.Ops, s.EnButton)},
                  {"PL", BoxOf(f.Ops, s.PlButton)},
                  {"DE", BoxOf(f.Ops, s.DeButton)}}};
  m.Currencies = {{{"EUR", BoxOf(f.Ops, s.EurButton)},
                   {"USD", BoxOf(f.Ops, s.UsdButton)},
                   {"GBP", BoxOf(f.Ops, s.GbpButton)}}};
  m.Offices = {{{"tadek", BoxOf(f.Ops, s.TadekButton)},
                {"kwadrat", BoxOf(f.Ops, s.KwadratButton)},
                {"supersam", BoxOf(f.Ops, s.SupersamButton)}}};
  m.PanelTop = m.Offices[2].Value.Y1 + 10;

  // The loading bars: round rectangles from the office buttons' top down, one row each.
  utilities::AppState loading;
  loading.IsLoading = true;
  loading.IsLoadingStart = base::Clock::now();
  const testing::Frame bars = testing::Lay(loading, 1, kSide, kSide);
  std::set<std::pair<int, int>> rows;
  for (const auto& r : testing::All<toolkit::OpFillRoundRect>(bars.Ops))
    if (r.Y0 >= m.Offices[0].Value.Y0) rows.insert({int(r.Y0), int(r.Y1)});
  size_t i = 0;
  for (const auto& [y0, y1] : rows)
    if (i < m.BarMiddles.size()) m.BarMiddles[i++] = (y0 + y1) / 2;

  // The panel's lines: where a buy line and a sell line fall in every language, and where a
  // failure line starts; a little room around them for other digits and labels.
  int buyTop = INT_MAX, buyBottom = -1, sellTop = INT_MAX, sellBottom = -1;
  for (const char* language : {"EN", "PL", "DE"}) {
    const toolkit::Image img = Rendered(language, {"", {"4.2600", "4.3100"}, ""});
    const auto [b0, b1] = RowsOf(img, AppColors.Success);
    const auto [s0, s1] = RowsOf(img, AppColors.Error);
    buyTop = std::min(buyTop, b0), buyBottom = std::max(buyBottom, b1);
    sellTop = std::min(sellTop, s0), sellBottom = std::max(sellBottom, s1);
  }
  const toolkit::Image failed = Rendered("EN", {"", {}, "error fetching rates: no answer"});
  const int split = (buyBottom + sellTop) / 2 + 1;
  m.FailureTop = RowsOf(failed, AppColors.Error).first - 8;
  m.BuyTop = std::max(m.FailureTop + 1, buyTop - 8);
  m.SellTop = split;
  m.SellBottom = sellBottom + 8;
  return m;
}

Reading Read(const testing::Capture& c, const ScreenMap& m) {
  Reading r;
  r.Language = Only(
      m.Languages,
      [&](size_t i) { return Count(c, m.Languages[i].Value, kFlagColours[i]) >= 100; });
  r.Currency =
      Only(m.Currencies, [&](size_t i) { return Yellowish(c, m.Currencies[i].Value) >= 1000; });
  // Office buttons carry white text in their middle; the loading bars have none.
  r.Buttons = std::all_of(m.Offices.begin(), m.Offices.end(), [&](const Named<Box>& o) {
    return Count(c, {300, o.Value.Y0, 700, o.Value.Y1}, AppColors.Text) >= 20;
  });
  if (!r.Buttons) return r;
  // The outline is a 2 px stroke at the button's edge: its left side covers x 0 and 1.
  std::string office = Only(m.Offices, [&](size_t i) {
    const Box& b = m.Offices[i].Value;
    return Count(c, {0, b.Y0 + 8, 2, b.Y1 - 8}, kOutlines[i]) >= 2 * (b.Y1 - b.Y0 - 16);
  });
  if (office != "?") r.Office = std::move(office);

  const Box whole{0, m.PanelTop, c.Width, c.Height};
  r.BuyPx = Count(c, whole, AppColors.Success);
  r.SellPx = Count(c, whole, AppColors.Error);
  const int buyInBand = Count(c, {0, m.BuyTop, c.Width, m.SellTop}, AppColors.Success);
  const int sellInBand = Count(c, {0, m.SellTop, c.Width, m.SellBottom}, AppColors.Error);
  const int failureStart = Count(c, {0, m.FailureTop, c.Width, m.BuyTop}, AppColors.Error);
  const char* panel = "odd";
  if (r.BuyPx == 0 && r.SellPx == 0)
    panel = "empty";
  else if (r.BuyPx == 0 && failureStart >= 50)
    panel = "failure";
  else if (buyInBand == r.BuyPx && r.BuyPx >= 100 && sellInBand == r.SellPx && r.SellPx >= 100)
    panel = "rates";
  r.Panel = std::string(panel);
  return r;
}

}  // namespace ravo::soak
