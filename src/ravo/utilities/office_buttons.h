// What the screen shows of each office: its button's text, colours and click tracker, one row
// per office of the office table (office_table.h), joined to it by the key. The screen draws the
// office rows and polls their clicks in the office table's order.
#pragma once

#include <span>
#include <string_view>

#include "toolkit/color.h"

namespace toolkit {
struct ClickState;
}

namespace ravo::utilities {

struct AppState;

struct OfficeButton {
  std::string_view Key;                         // the office's key in the office table
  std::string_view Label;                       // its button's text, the same in every language
  toolkit::ClickState& (*Button)(AppState& s);  // its button's click tracker in the state
};

extern const std::span<const OfficeButton> kOfficeButtons;

// How an office's button looks: its background, and its outline while it is selected.
struct OfficeLook {
  toolkit::Color Background;
  toolkit::Color Outline;
};

// The look of `button`, a row of kOfficeButtons, from its place in the table (colors.h):
// OfficeBackground and ChosenColor of its row.
OfficeLook LookOf(const OfficeButton& button);

// The button of the office with this key, or none.
const OfficeButton* OfficeButtonOf(std::string_view key);

}  // namespace ravo::utilities
