/*
 * Draws the icon from back to front: a clipped gradient tile, two discs for the coin, then the
 * arrows. Each length is a share of the size, so the picture scales, except that the arrows'
 * stroke never gets thinner than 1.5 px; at 16 px its share would be only 0.88.
 */
#include "ravo/utilities/icon.h"

#include <algorithm>

#include "ravo/utilities/colors.h"

namespace ravo::utilities {

void DrawIcon(toolkit::Ops& ops, int size) {
  const float s = static_cast<float>(size);
  using toolkit::PointF;
  // Background: a rounded tile with the window's gradient.
  toolkit::Add(ops, toolkit::OpPushClip{0, 0, s, s, s * 0.18f});
  toolkit::Add(ops,
               toolkit::OpLinearGradient{{0, 0}, AppColors.Accent4, {0, s}, AppColors.Background});
  // Ends the tile's clip, so that it does not stay in force for what is drawn next.
  toolkit::Add(ops, toolkit::OpPopClip{});
  // The coin.
  const PointF c{s * 0.5f, s * 0.5f};
  toolkit::Add(ops, toolkit::OpFillCircle{c, s * 0.34f, AppColors.Accent3});
  // At size 100 the radii are 34 and 27, so a 7 px rim of the darker gold stays visible.
  toolkit::Add(ops, toolkit::OpFillCircle{c, s * 0.27f, AppColors.Title});
  // Two arrows, one each way: the exchange.
  const float w = std::max(1.5f, s * 0.055f);
  const toolkit::Color ink = AppColors.Dark;
  const float l = s * 0.36f, r = s * 0.64f, up = s * 0.42f, down = s * 0.58f, head = s * 0.07f;
  toolkit::Add(ops, toolkit::OpStrokePath{{{l, up}, {r, up}}, false, w, ink});
  toolkit::Add(ops, toolkit::OpStrokePath{
                        {{r - head, up - head}, {r, up}, {r - head, up + head}}, false, w, ink});
  toolkit::Add(ops, toolkit::OpStrokePath{{{r, down}, {l, down}}, false, w, ink});
  toolkit::Add(ops,
               toolkit::OpStrokePath{
                   {{l + head, down - head}, {l, down}, {l + head, down + head}}, false, w, ink});
}

}  // namespace ravo::utilities
