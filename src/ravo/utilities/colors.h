// The program's sixteen named colours.
#pragma once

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

}  // namespace ravo::utilities
