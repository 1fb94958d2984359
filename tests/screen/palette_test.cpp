// The rule that colours the rows of the office and currency tables: the first three rows keep
// the colours the screen has always had, and any row stands out from what it is drawn on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ravo/utilities/colors.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/office_buttons.h"

namespace ravo::utilities {
namespace {

using toolkit::Color;
using toolkit::Luminance;

unsigned Apart(Color a, Color b) {
  return static_cast<unsigned>(
      std::abs(static_cast<int>(Luminance(a)) - static_cast<int>(Luminance(b))));
}

TEST(Palette, TheFirstThreeRowsKeepTheirColours) {
  const Color backgrounds[] = {{0, 0, 0, 255}, {5, 5, 5, 255}, {10, 10, 10, 255}};
  const Color chosen[] = {AppColors.Accent1, AppColors.Accent2, AppColors.Accent3};
  for (size_t row = 0; row < 3; ++row) {
    EXPECT_EQ(OfficeBackground(row), backgrounds[row]) << row;
    EXPECT_EQ(ChosenColor(row), chosen[row]) << row;
  }
}

TEST(Palette, EveryRowStandsOutFromWhatItIsDrawnOn) {
  const Color white{255, 255, 255, 255};
  // Rows beyond the tables' too: a row added to a table must be seen.
  const size_t rows = std::max(kOfficeButtons.size(), kCurrencies.size()) + 8;
  for (size_t row = 0; row < rows; ++row) {
    SCOPED_TRACE(row);
    const Color button = OfficeBackground(row);
    // An office button lies on the window's background, its text is white, and it differs from
    // the button above it.
    EXPECT_GE(Apart(button, AppColors.Background), kRowContrast);
    EXPECT_GE(Apart(button, white), 128u);
    EXPECT_TRUE(row == 0 || button != OfficeBackground(row - 1)) << "the same as the row above";
    // The chosen yellow outlines an office button on the background and carries a chosen
    // currency's dark text, on the gradient's upper stop.
    const Color chosen = ChosenColor(row);
    for (const Color around : {AppColors.Background, AppColors.Dark, AppColors.Accent4, button})
      EXPECT_GE(Apart(chosen, around), 64u);
  }
}

}  // namespace
}  // namespace ravo::utilities
