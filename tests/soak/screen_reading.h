// What one capture of the program's window shows, told from exact colours that the program
// paints with full alpha at places that its own layout gives: the program's screen laid out
// here at 1000 × 1000 px and one px per dp, as Xvfb shows it, and rendered to find where the
// rate panel's lines fall.
//
// A capture tells which language, currency and office are selected; whether the loading bars
// stand in for the office buttons; whether the panel holds a buy line above a sell line, a
// single failure line, or nothing. It does not tell the numbers, the failure's text, the
// language of the panel's labels, which office or currency the shown rates belong to, nor
// whether the panel shows the newest fetch's outcome or an older one of the same kind.
#pragma once

#include <string>
#include <vector>

#include "support/window_kit.h"
#include "toolkit/color.h"

namespace ravo::soak {

struct Box {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // [X0, X1) × [Y0, Y1)
  int Cx() const { return (X0 + X1) / 2; }
  int Cy() const { return (Y0 + Y1) / 2; }
};

// A row rather than a map: the soak picks among them by index.
template <class T>
struct Named {
  std::string Name;
  T Value;
};

struct ScreenMap {
  // Each in its table's order: the language codes, the currency codes and the office keys with
  // their buttons.
  std::vector<Named<Box>> Languages, Currencies, Offices;
  std::vector<toolkit::Color> Flags;     // the colour that only a language's flag shows
  std::vector<toolkit::Color> Outlines;  // each office's selection outline
  std::vector<int> BarMiddles;           // the y of each loading bar's middle, while they show
  int PanelTop = 0;                      // the rate panel lies below the office buttons
  // Rows where the first line of a failure starts, where a buy line and a sell line fall.
  int FailureTop = 0, BuyTop = 0, SellTop = 0, SellBottom = 0;
};

// The screen at start, laid out and rendered with the program's fonts and theme.
ScreenMap MapScreen();

// What a capture shows; "?" where it is not one thing.
struct Reading {
  std::string Language;  // the language whose button wears its flag
  std::string Currency;  // the currency whose button is drawn yellow
  std::string Office;    // the office button with the selection outline, or "-"
  bool Buttons = false;  // the office buttons are drawn (not the loading bars)
  std::string Panel;     // rates, failure, empty, odd, or "-" while the bars show
  int BuyPx = 0;         // pixels of the buy colour in the panel
  int SellPx = 0;        // pixels of the sell (and failure) colour in the panel
};

Reading Read(const testing::Capture& c, const ScreenMap& map);

}  // namespace ravo::soak
