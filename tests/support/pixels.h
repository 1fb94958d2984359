// Reading a rasterised image back, one pixel at a time, for tests that look at what was painted,
// and how far two of its colours stand apart.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "toolkit/color.h"
#include "toolkit/raster.h"

namespace ravo::testing {

// The straight-alpha colour of one pixel; transparent outside the image.
inline toolkit::Color PixelAt(const toolkit::Image& img, int x, int y) {
  if (!img.Surface || x < 0 || y < 0 || x >= img.Width || y >= img.Height) return {};
  const uint32_t px = *reinterpret_cast<const uint32_t*>(
      toolkit::Pixels(img) + static_cast<ptrdiff_t>(y) * toolkit::Stride(img) +
      static_cast<ptrdiff_t>(x) * 4);
  const uint8_t a = px >> 24;
  if (a == 0) return {};
  auto un = [&](uint32_t v) { return static_cast<uint8_t>(std::min(255u, (v * 255 + a / 2) / a)); };
  return toolkit::Color{un(px >> 16 & 255), un(px >> 8 & 255), un(px & 255), a};
}

// WCAG's contrast ratio of two opaque colours.
inline double Contrast(toolkit::Color a, toolkit::Color b) {
  auto luminance = [](toolkit::Color c) {
    auto linear = [](uint8_t v) {
      const double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.R) + 0.7152 * linear(c.G) + 0.0722 * linear(c.B);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace ravo::testing
