// Straight-alpha 8-bit RGBA colours.
#pragma once

#include <cstdint>

namespace toolkit {

struct Color {
  uint8_t R = 0, G = 0, B = 0, A = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

// The colour's luminance, 0 to 255, from its channels weighted as the eye sees them (alpha
// aside): what decides whether a shade mixes in black or white, and how far two colours stand
// apart to the eye.
constexpr unsigned Luminance(Color c) {
  return (13933u * c.R + 46871u * c.G + 4732u * c.B) / 65536u;
}

}  // namespace toolkit
