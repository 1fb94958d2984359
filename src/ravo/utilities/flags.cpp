/*
 * Paints three flags by appending filled rectangles and stroked lines to the operation list. Later
 * operations cover earlier ones, so each flag is built from its back layer to its front. Bands and
 * centres follow from the button's size by integer division, while stroke widths are fixed.
 */
#include "ravo/utilities/flags.h"

namespace ravo::utilities {

namespace {

using toolkit::Color;
using toolkit::OpFillRect;
using toolkit::OpStrokePath;

constexpr Color kNavy{0, 35, 105, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kEnRed{200, 16, 46, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kGold{255, 204, 0, 255};
constexpr Color kOutline{0, 0, 0, 100};

void Fill(toolkit::Ops& ops, int x0, int y0, int x1, int y1, Color c) {
  toolkit::Add(ops, OpFillRect{x0, y0, x1, y1, c});
}

void Line(toolkit::Ops& ops, float x0, float y0, float x1, float y1, float width, Color c) {
  toolkit::Add(ops, OpStrokePath{{{x0, y0}, {x1, y1}}, false, width, c});
}

// The border (0,0)-(w,h) stroked 6 px wide, centred on the button's edges.
void Outline(toolkit::Ops& ops, int w, int h) {
  const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
  toolkit::Add(ops, OpStrokePath{{{0, 0}, {fw, 0}, {fw, fh}, {0, fh}}, true, 6, kOutline});
}

}  // namespace

void PaintEnglishFlag(toolkit::Ops& ops, int w, int h) {
  const int cx = w / 2, cy = h / 2;
  const float r = static_cast<float>(w) - 4, b = static_cast<float>(h) - 4;
  Fill(ops, 0, 0, w, h, kNavy);
  // Red 8 px wide over white 15 px wide leaves 3.5 px of white on each side of a diagonal.
  Line(ops, 4, 4, r, b, 15, kWhite);
  Line(ops, r, 4, 4, b, 15, kWhite);
  Line(ops, 4, 4, r, b, 8, kEnRed);
  Line(ops, r, 4, 4, b, 8, kEnRed);
  // Drawn after the diagonals to cover their crossing. White is 14 px wide and red 8, which leaves
  // a 3 px white edge.
  Fill(ops, cx - 7, 0, cx + 7, h, kWhite);
  Fill(ops, 0, cy - 7, w, cy + 7, kWhite);
  Fill(ops, cx - 4, 0, cx + 4, h, kEnRed);
  Fill(ops, 0, cy - 4, w, cy + 4, kEnRed);
}

void PaintPolishFlag(toolkit::Ops& ops, int w, int h) {
  const int m = h / 2;
  Fill(ops, 0, 0, w, m, kWhite);
  Fill(ops, 0, m, w, h, kRed);
  Outline(ops, w, h);
}

void PaintGermanFlag(toolkit::Ops& ops, int w, int h) {
  // Multiplying before dividing keeps the bands even: a height of 50 gives 16 and 33, so bands of
  // 16, 17 and 17 px.
  const int t1 = h / 3, t2 = (2 * h) / 3;
  Fill(ops, 0, 0, w, t1, kBlack);
  Fill(ops, 0, t1, w, t2, kRed);
  Fill(ops, 0, t2, w, h, kGold);
  Outline(ops, w, h);
}

}  // namespace ravo::utilities
