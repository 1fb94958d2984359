#include "ravo/utilities/rate_panel.h"

#include <mutex>

#include "ravo/utilities/colors.h"
#include "ravo/utilities/offices.h"
#include "ravo/utilities/rate_format.h"
#include "ravo/utilities/translations.h"
#include "toolkit/accessible.h"
#include "toolkit/containers.h"
#include "toolkit/label.h"

namespace ravo::utilities {

PanelText PanelTextOf(const CantorEntry& entry, std::string_view language) {
  const LanguageTable& t = LanguageOf(language);
  PanelText out;
  // Works on `out` by reference and returns a copy of it, so each failing path can end with
  // `return fail(...)`. It is called before any rate line is set, so a failed result has no rate
  // lines.
  auto fail = [&](const std::string& why) {
    out.Failed = true;
    out.FailureLine = TextOf(t, "errorPrefix") + ": " + why;
    return out;
  };
  // A failed fetch ends here, before its rates are looked at: they may be empty, and reading them
  // would replace the real cause with a complaint about a number.
  if (!entry.Error.empty()) return fail(entry.Error);

  // The entry's office by its address, compared byte for byte. An address that is no office's
  // is read as Tadek's: per 100 units.
  const OfficeFacts* office = OfficeByUrl(Offices(), entry.URL);
  // The null test must come first, as it keeps `office` from being dereferenced for an unknown
  // address.
  const bool per100 = office == nullptr || office->QuotedPer100;
  const base::Result<PerUnitRates> rates = PerUnitRatesOf(entry.Rate, per100);
  if (!rates.Ok()) return fail(rates.Error->Text);
  out.BuyLine = TextOf(t, "buyLabel") + ": " + rates.Value.Buy + " PLN";
  out.SellLine = TextOf(t, "sellLabel") + ": " + rates.Value.Sell + " PLN";
  return out;
}

namespace {

toolkit::LayoutSize LayoutEntry(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                const AppState& state, const CantorEntry* entry) {
  if (!entry) return {};
  const PanelText text = PanelTextOf(*entry, state.Language);

  auto label = [&](std::string s, float sizeSp, toolkit::Color c) {
    toolkit::LabelStyle l = toolkit::MakeLabel(theme, sizeSp, std::move(s));
    l.C = c;
    l.Alignment = toolkit::TextAlign::Middle;
    return l;
  };
  const toolkit::LabelStyle blank = label("", 18, AppColors.Accent1);

  toolkit::Widget block;
  if (text.Failed) {
    toolkit::LabelStyle failure = label(text.FailureLine, 16, AppColors.Error);
    block = [failure](toolkit::LayoutContext& c) { return toolkit::LayoutLabel(c, failure); };
  } else {
    toolkit::LabelStyle buy = label(text.BuyLine, 28, AppColors.Success);
    toolkit::LabelStyle sell = label(text.SellLine, 28, AppColors.Error);
    block = [buy, sell](toolkit::LayoutContext& c) {
      return toolkit::Stack(
          c, {toolkit::Axis::Vertical, toolkit::Spacing::End, toolkit::CrossAlign::Start},
          {[](toolkit::LayoutContext& g) { return toolkit::Gap(g, 0, 50); },
           [&buy](toolkit::LayoutContext& g) { return toolkit::LayoutLabel(g, buy); },
           [&sell](toolkit::LayoutContext& g) { return toolkit::LayoutLabel(g, sell); }});
    };
  }
  return toolkit::Stack(
      ctx, {toolkit::Axis::Vertical, toolkit::Spacing::End, toolkit::CrossAlign::Middle},
      {[&](toolkit::LayoutContext& c) {
         return toolkit::Centre(
             c, [&](toolkit::LayoutContext& l) { return toolkit::LayoutLabel(l, blank); });
       },
       [&](toolkit::LayoutContext& c) { return toolkit::Centre(c, block); }});
}

}  // namespace

toolkit::LayoutSize LayoutVaultLinks(toolkit::LayoutContext& ctx, const toolkit::UiTheme& theme,
                                     AppState& state) {
  std::lock_guard lock(state.Vault->Mu);
  const std::shared_ptr<const CantorEntry> entry = state.Vault->LastEntry;
  // For a screen reader the panel is a status region, which says its lines when an outcome
  // arrives: each fetch's entry is a new one (made while the one before is still held), so its
  // address tells a new outcome from the same one drawn again, even with the same rates.
  toolkit::AccessibleNode region;
  region.Role = toolkit::AccessibleRole::Status;
  region.Revision = reinterpret_cast<uintptr_t>(entry.get());
  return toolkit::Describe(ctx, std::move(region), [&](toolkit::LayoutContext& panel) {
    return LayoutEntry(panel, theme, state, entry.get());
  });
}

}  // namespace ravo::utilities
