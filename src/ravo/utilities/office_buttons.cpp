/*
 * Holds what the screen needs to draw each office's button and finds it by the office's key. The
 * main screen walks the office table and looks each key up here, so an office without a row here
 * gets no button, and the order of these rows does not affect the screen.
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
        .Look = {.Background = {0, 0, 0, 255}, .Outline = AppColors.Accent1},
    },
    {
        .Key = "kwadrat",
        .Label = "Kantor Kwadrat (Rzeszów)",
        .Button = ClickTracker<&AppState::KwadratButton>,
        .Look = {.Background = {5, 5, 5, 255}, .Outline = AppColors.Accent2},
    },
    {
        .Key = "supersam",
        .Label = "Kantor SuperSam (Rzeszów)",
        .Button = ClickTracker<&AppState::SupersamButton>,
        .Look = {.Background = {10, 10, 10, 255}, .Outline = AppColors.Accent3},
    },
};

}  // namespace

constinit const std::span<const OfficeButton> kOfficeButtons(kRows);

// The result points into the static table, so the row closures can keep it.
const OfficeButton* OfficeButtonOf(std::string_view key) {
  for (const OfficeButton& b : kOfficeButtons)
    if (b.Key == key) return &b;
  return nullptr;
}

}  // namespace ravo::utilities
