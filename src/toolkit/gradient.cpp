/*
 * Computes gradient pixels on the CPU. FillGradient prepares both stop colours once, then finds a
 * blend factor for each pixel centre, mixes, encodes the mix and packs it into a word. When the
 * stops share an X, one result fills a whole row. The decoding table behind SrgbToLinear is built
 * on first use and kept for later calls.
 */
#include "toolkit/gradient.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "toolkit/color.h"

namespace toolkit {

namespace {

const std::array<float, 256>& LinearTable() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) {
      // The sRGB curve has a straight part near black: 10 / 255 = 0.039 is divided by 12.92, while
      // 11 / 255 = 0.043 takes the power branch.
      const double c = i / 255.0;
      t[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return t;
  }();
  return table;
}

// Blend factor of point p: its projection on the stop-to-stop direction, clamped to [0, 1].
float Factor(const OpLinearGradient& g, PointF p) {
  const float dx = g.Stop2.X - g.Stop1.X, dy = g.Stop2.Y - g.Stop1.Y;
  const float len2 = dx * dx + dy * dy;
  if (len2 == 0) return 0.0f;  // both stops at one point: the first colour holds
  // Dividing by the squared length makes Stop1 0 and Stop2 1. With stops at (0, 0) and (0, 100), a
  // centre at y = 25.5 gives 2550 / 10000 = 0.255.
  const float t = ((p.X - g.Stop1.X) * dx + (p.Y - g.Stop1.Y) * dy) / len2;
  return std::clamp(t, 0.0f, 1.0f);
}

struct Linear {
  float R, G, B, A;  // premultiplied linear light
};

Linear ToLinear(Color c) {
  const float a = c.A / 255.0f;
  return {SrgbToLinear(c.R) * a, SrgbToLinear(c.G) * a, SrgbToLinear(c.B) * a, a};
}

Color Mix(const Linear& a, const Linear& b, float t) {
  const float r = a.R + (b.R - a.R) * t, g = a.G + (b.G - a.G) * t;
  const float bl = a.B + (b.B - a.B) * t, al = a.A + (b.A - a.A) * t;
  // Dividing by the mixed alpha below undoes the premultiplication, so zero has to leave first.
  // Halfway from opaque white to full transparency, r and al are both 0.5: the colour stays white
  // and only alpha falls, to 128.
  if (al <= 0) return Color{0, 0, 0, 0};
  return Color{LinearToSrgb(r / al), LinearToSrgb(g / al), LinearToSrgb(bl / al),
               static_cast<uint8_t>(std::lround(al * 255.0f))};
}

uint32_t Premultiplied(Color c) {
  // Adding 127 rounds to nearest: v = 3 at alpha 128 gives 511 / 255 = 2, where plain division
  // would give 1.
  auto pm = [&](uint8_t v) { return static_cast<uint32_t>((v * c.A + 127) / 255); };
  return static_cast<uint32_t>(c.A) << 24 | pm(c.R) << 16 | pm(c.G) << 8 | pm(c.B);
}

}  // namespace

float SrgbToLinear(uint8_t c) {
  return LinearTable()[c];
}

uint8_t LinearToSrgb(float l) {
  l = std::clamp(l, 0.0f, 1.0f);
  const double s = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(std::clamp(s, 0.0, 1.0) * 255.0));
}

void FillGradient(const OpLinearGradient& g, uint8_t* data, int stride, int width, int height) {
  const Linear a = ToLinear(g.Color1), b = ToLinear(g.Color2);
  const bool vertical = g.Stop1.X == g.Stop2.X;
  for (int y = 0; y < height; ++y) {
    // The stride counts bytes, so the row is found before the cast to 32-bit pixels.
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    if (vertical) {
      // The colour depends on the row alone.
      const uint32_t px = Premultiplied(Mix(a, b, Factor(g, {0.5f, y + 0.5f})));
      std::fill(row, row + width, px);
      continue;
    }
    for (int x = 0; x < width; ++x)
      row[x] = Premultiplied(Mix(a, b, Factor(g, {x + 0.5f, y + 0.5f})));
  }
}

}  // namespace toolkit
