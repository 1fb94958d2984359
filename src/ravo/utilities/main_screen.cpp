#include "ravo/utilities/main_screen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>
#include <vector>

#include "base/clock.h"
#include "ravo/utilities/colors.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/language_buttons.h"
#include "ravo/utilities/languages.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/offices.h"
#include "ravo/utilities/progress_bar.h"
#include "ravo/utilities/rate_panel.h"
#include "ravo/utilities/translations.h"
#include "toolkit/accessible.h"
#include "toolkit/button.h"
#include "toolkit/containers.h"
#include "toolkit/label.h"

namespace ravo::utilities {

namespace {

using toolkit::LayoutContext;
using toolkit::LayoutSize;
using toolkit::Widget;

// A group of the screen's, for a screen reader: named, and busy while its content is replaced.
toolkit::AccessibleNode Group(std::string name, uint32_t states = 0) {
  toolkit::AccessibleNode n;
  n.Role = toolkit::AccessibleRole::Group;
  n.Name = std::move(name);
  n.States = states;
  return n;
}

LayoutSize LanguageRow(LayoutContext& ctx, const toolkit::UiTheme& theme, AppState& state) {
  // The buttons are at least 50 dp wide, even where that is more than the row has left, and
  // 10 dp apart.
  std::vector<Widget> items;
  // Three languages make three buttons and two gaps, so 2n is always enough.
  items.reserve(2 * kLanguages.size());
  for (const LanguageFacts& language : kLanguages) {
    if (!items.empty()) items.push_back([](LayoutContext& c) { return toolkit::Gap(c, 10, 0); });
    // The pointer goes into the static language table, so it stays valid after this pass of the
    // loop.
    items.push_back([&theme, &state, l = &language](LayoutContext& c) {
      c.C.MinW = toolkit::Dp(c.M, 50);
      return LanguageButtonLayout(c, theme, state, *l);
    });
  }
  return toolkit::Stack(
      ctx, {toolkit::Axis::Horizontal, toolkit::Spacing::Sides, toolkit::CrossAlign::Middle},
      items);
}

LayoutSize CurrencyRow(LayoutContext& ctx, const toolkit::UiTheme& theme, AppState& state) {
  std::vector<toolkit::ButtonStyle> styles;
  styles.reserve(kCurrencies.size());
  for (const CurrencyFacts& currency : kCurrencies) {
    toolkit::ButtonStyle& s = styles.emplace_back(
        toolkit::TextButton(theme, currency.Button(state), std::string(currency.Label)));
    s.TextSizeSp = 16;
    s.Background = AppColors.Dark;
    s.Role = toolkit::AccessibleRole::RadioButton;
    if (state.Currency == currency.Code) {
      s.Background = ChosenColorOf(currency);
      s.TextColor = AppColors.Dark;
      s.AccessibleStates = toolkit::accessible_state::kChecked;
    }
  }
  std::vector<Widget> buttons;
  buttons.reserve(styles.size());
  for (const toolkit::ButtonStyle& s : styles)
    buttons.push_back([&s](LayoutContext& c) { return toolkit::LayoutButton(c, s); });
  return toolkit::Stack(
      ctx, {toolkit::Axis::Horizontal, toolkit::Spacing::Between, toolkit::CrossAlign::Baseline},
      buttons);
}

LayoutSize CentredLabel(LayoutContext& ctx, const toolkit::UiTheme& theme, float sizeSp,
                        std::string text, int weight, toolkit::Color colour, int headingLevel = 0) {
  toolkit::LabelStyle l = toolkit::MakeLabel(theme, sizeSp, std::move(text));
  if (headingLevel > 0) l.Role = toolkit::AccessibleRole::Heading, l.HeadingLevel = headingLevel;
  l.Font.Weight = weight;
  l.C = colour;
  l.Alignment = toolkit::TextAlign::Middle;
  return toolkit::LayoutLabel(ctx, l);
}

LayoutSize OfficeRow(LayoutContext& ctx, const toolkit::UiTheme& theme, AppState& state,
                     const OfficeButton& office) {
  if (state.IsLoading.load()) {
    // The loading bar stands in for the office's button, and is named as the button was.
    toolkit::AccessibleNode bar;
    bar.Role = toolkit::AccessibleRole::ProgressBar;
    bar.Name = std::string(office.Label);
    return toolkit::Describe(ctx, std::move(bar),
                             [&](LayoutContext& c) { return DrawProgressBar(c, state); });
  }
  toolkit::ButtonStyle b =
      toolkit::TextButton(theme, office.Button(state), std::string(office.Label));
  b.TextSizeSp = 16;
  b.TextColor = AppColors.Text;
  b.Padding = toolkit::UniformInset(2);
  const OfficeLook look = LookOf(office);
  b.Background = look.Background;
  b.FocusRingInside = true;  // as wide as the window: no room at its sides for a ring around it
  const bool selected = state.SelectedCantor == office.Key;
  const toolkit::BorderStyle outline{look.Outline, 4, 2};
  if (selected) {
    // The selection's outline is stroked over the button's edge: the ring goes inside it.
    b.FocusRingInsetDp = outline.WidthDp;
    b.AccessibleStates = toolkit::accessible_state::kSelected;
  }
  const Widget button = [&b](LayoutContext& c) { return toolkit::LayoutButton(c, b); };
  return toolkit::Pad(ctx, {0, 10, 0, 0}, [&](LayoutContext& c) {
    if (!selected) return button(c);
    return toolkit::Border(c, outline, button);
  });
}

// The office rows, one per office of the table, as one group: busy while a fetch runs.
LayoutSize OfficeRows(LayoutContext& ctx, const toolkit::UiTheme& theme, AppState& state,
                      const LanguageTable& t) {
  std::vector<Widget> rows;
  rows.reserve(kOffices.size());
  for (const OfficeFacts& office : kOffices) {
    const OfficeButton* button = OfficeButtonOf(office.Key);
    if (button == nullptr) continue;
    rows.push_back([&, button](LayoutContext& c) { return OfficeRow(c, theme, state, *button); });
  }
  const uint32_t busy = state.IsLoading.load() ? toolkit::accessible_state::kBusy : 0;
  return toolkit::Describe(ctx, Group(TextOf(t, "officesLabel"), busy), [&](LayoutContext& c) {
    return toolkit::Stack(
        c, {toolkit::Axis::Vertical, toolkit::Spacing::End, toolkit::CrossAlign::Start}, rows);
  });
}

// The rows, top to bottom: five, the offices' and the rate panel.
std::vector<Widget> Rows(const toolkit::UiTheme& theme, AppState& state, const LanguageTable& t) {
  std::vector<Widget> rows = {
      [&](LayoutContext& c) {
        return toolkit::Pad(c, {10, 10, 0, 0}, [&](LayoutContext& r) {
          return toolkit::Describe(r, Group(TextOf(t, "languageLabel")),
                                   [&](LayoutContext& g) { return LanguageRow(g, theme, state); });
        });
      },
      [&](LayoutContext& c) {
        return toolkit::Pad(c, {15, 15, 10, 10}, [&](LayoutContext& r) {
          return toolkit::Describe(r, Group(TextOf(t, "currencyLabel")),
                                   [&](LayoutContext& g) { return CurrencyRow(g, theme, state); });
        });
      },
      [&](LayoutContext& c) {
        return toolkit::Pad(c, {100, 15, 10, 10}, [&](LayoutContext& r) {
          return CentredLabel(r, theme, 90, TextOf(t, "title"), toolkit::weight::kBold,
                              AppColors.Title, 1);
        });
      },
      [&](LayoutContext& c) {
        return CentredLabel(c, theme, 18, TextOf(t, "subtitle"), toolkit::weight::kNormal,
                            AppColors.Text);
      },
      [&](LayoutContext& c) {
        return CentredLabel(c, theme, 22, "\n", toolkit::weight::kNormal, AppColors.Text);
      },
  };
  rows.reserve(rows.size() + 2);
  rows.push_back([&](LayoutContext& c) { return OfficeRows(c, theme, state, t); });
  rows.push_back([&](LayoutContext& c) { return LayoutVaultLinks(c, theme, state); });
  return rows;
}

// The subtitle, a sentence, is the one row whose text may break into lines at any width; every
// other row is meant to stand on one line.
constexpr size_t kSubtitleRow = 3;

// Shared by drawing and measuring, so that the measured height belongs to the same arrangement as
// the one on screen.
constexpr toolkit::StackStyle kColumn{toolkit::Axis::Vertical, toolkit::Spacing::End,
                                      toolkit::CrossAlign::Start};

}  // namespace

void LayoutUI(LayoutContext& ctx, const toolkit::UiTheme& theme, AppState& state) {
  // The row list lives until the end of this statement, which is as long as the stack needs it.
  toolkit::Stack(ctx, kColumn, Rows(theme, state, LanguageOf(state.Language)));
}

LayoutSize MinimumScreenSize(const toolkit::UiTheme& theme, const toolkit::Metric& m) {
  // About a million px: far beyond any real window, yet well inside the range of int.
  constexpr int kUnbounded = 1 << 20;
  // A pair of rates in the panel: its two lines of large text are the most it shows, but for
  // a failure text long enough to wrap onto many lines.
  AppState state;
  auto entry = std::make_shared<CantorEntry>();
  entry->URL = Offices().KwadratUrl;
  entry->Rate = {"4.2650", "4.3150"};
  state.Vault->LastEntry = entry;

  toolkit::Ops scratch;
  // Lays one widget out and keeps only its size. The scratch list is emptied first, so the
  // operations of earlier measurements do not pile up.
  auto measure = [&](const Widget& w, toolkit::Constraints c) {
    toolkit::Reset(scratch);
    LayoutContext ctx{c, m, base::Clock::now(), &scratch, nullptr};
    return w(ctx);
  };
  LayoutSize size;
  // Width comes first, over all languages, because the height depends on it: the subtitle wraps at
  // the final width.
  for (const auto& [code, table] : translations) {
    // Both are switched together: the rows take their texts from the table, while the language
    // buttons compare their codes with the state.
    state.Language = code;
    const std::vector<Widget> rows = Rows(theme, state, table);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i == kSubtitleRow) continue;
      size.Width = std::max(size.Width, measure(rows[i], {0, 0, kUnbounded, kUnbounded}).Width);
    }
  }
  for (const auto& [code, table] : translations) {
    state.Language = code;
    const std::vector<Widget> rows = Rows(theme, state, table);
    const Widget screen = [&](LayoutContext& c) { return toolkit::Stack(c, kColumn, rows); };
    // Minimum and maximum width are both the width just found, so text wraps as it would in a
    // window that wide; the height stays open.
    size.Height =
        std::max(size.Height, measure(screen, {size.Width, 0, size.Width, kUnbounded}).Height);
  }
  return size;
}

toolkit::Metric FittingMetric(const toolkit::UiTheme& theme, const toolkit::Metric& desktop,
                              int width, int height) {
  // The step is a power of two, so its multiples are exact in a float and repeated steps on the
  // grid do not drift.
  constexpr float kStep = 1.0f / 32, kSmallest = 0.5f;
  auto fits = [&](float scale) {
    const LayoutSize need = MinimumScreenSize(theme, {scale, scale});
    return need.Width <= width && need.Height <= height;
  };
  const float own = desktop.PxPerDp;
  // At 1/2 or below the desktop's metric is returned even if the rows do not fit, since no smaller
  // scale is tried.
  if (own <= kSmallest || fits(own)) return desktop;
  // The content's size is nearly proportional to the scale: start from the proportional guess
  // on the grid, then step to the largest scale on the grid that fits.
  const LayoutSize need = MinimumScreenSize(theme, desktop);
  // The tighter side decides. At scale 1.5 with a need of 1200 × 900 and a window of 1000 × 700,
  // the ratios are 0.833 and 0.778, so the guess is 1.167, which rounds down to 37/32 = 1.15625.
  const float guess = own * std::min(static_cast<float>(width) / static_cast<float>(need.Width),
                                     static_cast<float>(height) / static_cast<float>(need.Height));
  float scale = std::clamp(std::floor(guess / kStep) * kStep, kSmallest, own - kStep);
  // Rounding and line breaks can make the guess miss either way. One that fits climbs while the
  // next step also fits; one that does not goes down until a scale fits or 1/2 is reached, which
  // is then returned without a test.
  if (fits(scale)) {
    while (scale + kStep < own && fits(scale + kStep)) scale += kStep;
  } else {
    while (scale - kStep >= kSmallest && !fits(scale)) scale -= kStep;
    scale = std::max(scale, kSmallest);
  }
  return {scale, scale};
}

std::vector<toolkit::ClickState*> FocusOrder(const toolkit::UiTheme& theme, AppState& state) {
  toolkit::Ops ops;
  // The window's real size is not needed: only the buttons' positions relative to each other
  // count.
  LayoutContext ctx{toolkit::Exact(1000, 1000), {1, 1}, base::Clock::now(), &ops, nullptr};
  // This lays out the caller's state, so the returned pointers lead to its own click trackers and
  // the state must outlive them.
  LayoutUI(ctx, theme, state);
  std::vector<toolkit::OpInputArea> areas;
  for (const toolkit::Op& op : ops.List)
    if (const auto* a = std::get_if<toolkit::OpInputArea>(&op)) areas.push_back(*a);
  // Reading order: lines from the top, where a line is the buttons beside the line's first
  // button (their spans overlap it vertically), each line from the left.
  std::stable_sort(areas.begin(), areas.end(),
                   [](const auto& a, const auto& b) { return a.Y0 < b.Y0; });
  for (auto line = areas.begin(); line != areas.end();) {
    // The line's end is found before the line is sorted, because sorting may put another button
    // first. If the first button spans 10 to 50, one starting at 12 belongs to its line and one
    // starting at 50 opens the next.
    const auto end = std::find_if(
        line, areas.end(), [&](const auto& a) { return a.Y0 >= line->Y1; });
    std::stable_sort(line, end, [](const auto& a, const auto& b) { return a.X0 < b.X0; });
    line = end;
  }
  std::vector<toolkit::ClickState*> order;
  order.reserve(areas.size());
  for (const toolkit::OpInputArea& a : areas) order.push_back(a.Target);
  return order;
}

}  // namespace ravo::utilities
