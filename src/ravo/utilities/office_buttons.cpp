/*
 * Ties each office key to a label and a click tracker, and derives the button's colours from the
 * row's position, so reordering rows changes colours.
 */
#include "ravo/utilities/office_buttons.h"

#include "ravo/utilities/app_state.h"
#include "ravo/utilities/colors.h"

namespace ravo::utilities {

namespace {

constexpr OfficeButton kRows[] = {
    {
        .Key = "tadek",
        .Label = "Kantor Tadek (Stalowa Wola / Rzeszów)",
        .Button = ClickTracker<&AppState::TadekButton>,
    },
    {
        .Key = "kwadrat",
        .Label = "Kantor Kwadrat (Rzeszów)",
        .Button = ClickTracker<&AppState::KwadratButton>,
    },
    {
        .Key = "supersam",
        .Label = "Kantor SuperSam (Rzeszów)",
        .Button = ClickTracker<&AppState::SupersamButton>,
    },
};

}  // namespace

constinit const std::span<const OfficeButton> kOfficeButtons(kRows);

OfficeLook LookOf(const OfficeButton& button) {
  // `button` must be the table's own element, not a copy, since the subtraction yields its index:
  // "kwadrat" gives 1.
  const auto row = static_cast<size_t>(&button - kOfficeButtons.data());
  return {OfficeBackground(row), ChosenColor(row)};
}

// Null for an unknown key; OfficeRows then skips that office.
const OfficeButton* OfficeButtonOf(std::string_view key) {
  for (const OfficeButton& b : kOfficeButtons)
    if (b.Key == key) return &b;
  return nullptr;
}

}  // namespace ravo::utilities
