// Straight-alpha 8-bit RGBA colours.
#pragma once

#include <cstdint>

namespace toolkit {

struct Color {
  uint8_t R = 0, G = 0, B = 0, A = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace toolkit
