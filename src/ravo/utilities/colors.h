// The program's sixteen named colours, and the rule that gives each row of the office and
// currency tables its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/color.h"

namespace ravo::utilities {

using toolkit::Color;

// The designated initialisers of AppColors must follow this member order, as C++ requires, so a
// field moved here has to move there too.
struct Palette {
  Color Background;
  Color Text;
  Color Error;
  Color Success;
  Color Title;
  Color Button;
  Color Info;
  Color Warning;
  Color Primary;
  Color Secondary;
  Color Light;
  Color Dark;
  Color Accent1;
  Color Accent2;
  Color Accent3;
  Color Accent4;
};

// Constexpr, so that the constant tables of currencies and office buttons can copy colours out of
// it at compile time. The channels run red, green, blue, alpha.
inline constexpr Palette AppColors{
    .Background = {18, 18, 18, 255},
    .Text = {255, 255, 255, 255},
    .Error = {255, 230, 20, 255},
    .Success = {255, 250, 10, 255},
    .Title = {255, 255, 0, 255},
    .Button = {80, 80, 80, 255},
    .Info = {0, 191, 255, 255},
    .Warning = {255, 165, 0, 255},
    .Primary = {0, 123, 255, 255},
    .Secondary = {108, 117, 125, 255},
    .Light = {248, 249, 250, 255},
    .Dark = {0, 0, 0, 255},
    .Accent1 = {255, 255, 0, 255},
    .Accent2 = {255, 245, 0, 255},
    .Accent3 = {255, 235, 0, 255},
    .Accent4 = {100, 100, 0, 255},
};

// A row's colours come from its place in its table, so that a row added to a table is drawn in
// colours that stand out from what lies behind them; the first three rows have the palette's.
//
// How far, in luminance, a row's colour stands at least from what it is drawn on: as far as the
// third office's button stands from the window's Background behind the office buttons.
inline constexpr unsigned kRowContrast = 8;
// The lightest office button: its white text stays plain on it.
inline constexpr uint8_t kLightestOfficeButton = 100;
// The least green of a chosen row's yellow: the dark text of a chosen currency stays plain on it.
inline constexpr uint8_t kLeastChosenGreen = 155;

// The background of the office button in row `row` of the office rows: near-blacks 5 levels
// apart from black up, passing over those within kRowContrast of the Background, and none
// lighter than kLightestOfficeButton: 0, 5, 10, 30, 35, ...
constexpr Color OfficeBackground(size_t row) {
  const auto grey = [](unsigned level) -> Color {
    const auto v = static_cast<uint8_t>(level);
    return {v, v, v, 255};
  };
  const unsigned behind = toolkit::Luminance(AppColors.Background);
  size_t seen = 0;
  for (unsigned level = 0; level < kLightestOfficeButton; level += 5) {
    const unsigned l = toolkit::Luminance(grey(level));
    if ((l > behind ? l - behind : behind - l) >= kRowContrast && seen++ == row) return grey(level);
  }
  return grey(kLightestOfficeButton);
}

// What marks row `row` as chosen, a chosen currency's button and a selected office's outline:
// yellows 10 levels of green apart from full yellow down, to no less green than
// kLeastChosenGreen: (255, 255, 0), (255, 245, 0), (255, 235, 0), (255, 225, 0), ...
constexpr Color ChosenColor(size_t row) {
  const size_t drop = 10 * row;
  const auto green =
      static_cast<uint8_t>(drop < 255u - kLeastChosenGreen ? 255 - drop : kLeastChosenGreen);
  return {255, green, 0, 255};
}

}  // namespace ravo::utilities
