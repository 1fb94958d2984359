#include "soak/screen_reading.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ravo/utilities/colors.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/languages.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/office_table.h"
#include "support/pixels.h"
#include "support/screen.h"
#include "toolkit/raster.h"

namespace ravo::soak {

namespace {

using toolkit::Color;
using utilities::AppColors;

constexpr int kSide = 1000;  // the window at one px per dp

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

// The screen at start in `language`, rendered.
toolkit::Image RenderedIn(const std::string& language) {
  utilities::AppState s;
  s.Language = language;
  const testing::Frame f = testing::Lay(s, 1, kSide, kSide);
  toolkit::Image img;
  toolkit::Resize(img, kSide, kSide);
  toolkit::Rasterize(f.Ops, img);
  return img;
}

// The colour that a language's flag shows most and its button shows in no other language: a
// flag is painted over its button, unclipped, so the colour shows even under a press ripple.
Color FlagColour(size_t language, const Box& b) {
  std::map<uint32_t, int> own;
  std::set<uint32_t> elsewhere;
  auto key = [](Color c) { return uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B; };
  for (size_t l = 0; l < utilities::kLanguages.size(); ++l) {
    const toolkit::Image img = RenderedIn(std::string(utilities::kLanguages[l].Code));
    for (int y = b.Y0; y < b.Y1; ++y) {
      for (int x = b.X0; x < b.X1; ++x) {
        const Color p = testing::PixelAt(img, x, y);
        if (l == language)
          ++own[key(p)];
        else
          elsewhere.insert(key(p));
      }
    }
  }
  uint32_t best = 0;
  int most = 0;
  for (const auto& [colour, n] : own)
    if (!elsewhere.contains(colour) && n > most) best = colour, most = n;
  return Color{uint8_t(best >> 16), uint8_t(best >> 8), uint8_t(best), 255};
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
std::string Only(const std::vector<Named<T>>& items, Pred holds) {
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
  for (const utilities::LanguageFacts& l : utilities::kLanguages)
    m.Languages.push_back({std::string(l.Code), BoxOf(f.Ops, l.Button(s))});
  for (size_t i = 0; i < m.Languages.size(); ++i)
    m.Flags.push_back(FlagColour(i, m.Languages[i].Value));
  for (const utilities::CurrencyFacts& c : utilities::kCurrencies)
    m.Currencies.push_back({std::string(c.Code), BoxOf(f.Ops, c.Button(s))});
  for (const utilities::OfficeFacts& o : utilities::kOffices) {
    const utilities::OfficeButton* b = utilities::OfficeButtonOf(o.Key);
    if (b == nullptr) continue;
    m.Offices.push_back({std::string(o.Key), BoxOf(f.Ops, b->Button(s))});
    m.Outlines.push_back(utilities::LookOf(*b).Outline);
  }
  m.PanelTop = m.Offices.back().Value.Y1 + 10;

  // The loading bars: round rectangles from the office buttons' top down, one row each.
  utilities::AppState loading;
  loading.IsLoading = true;
  loading.IsLoadingStart = base::Clock::now();
  const testing::Frame bars = testing::Lay(loading, 1, kSide, kSide);
  std::set<std::pair<int, int>> rows;
  for (const auto& r : testing::All<toolkit::OpFillRoundRect>(bars.Ops))
    if (r.Y0 >= m.Offices[0].Value.Y0) rows.insert({int(r.Y0), int(r.Y1)});
  for (const auto& [y0, y1] : rows)
    if (m.BarMiddles.size() < m.Offices.size()) m.BarMiddles.push_back((y0 + y1) / 2);
  m.BarMiddles.resize(m.Offices.size());

  // The panel's lines: where a buy line and a sell line fall in every language, and where a
  // failure line starts; a little room around them for other digits and labels.
  int buyTop = INT_MAX, buyBottom = -1, sellTop = INT_MAX, sellBottom = -1;
  for (const utilities::LanguageFacts& language : utilities::kLanguages) {
    const toolkit::Image img = Rendered(std::string(language.Code), {"", {"4.2600", "4.3100"}, ""});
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
      m.Languages, [&](size_t i) { return Count(c, m.Languages[i].Value, m.Flags[i]) >= 100; });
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
    return Count(c, {0, b.Y0 + 8, 2, b.Y1 - 8}, m.Outlines[i]) >= 2 * (b.Y1 - b.Y0 - 16);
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
