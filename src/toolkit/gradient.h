// Two-stop linear gradients mixed in linear light: each sRGB stop colour is converted to linear
// light and premultiplied by its alpha, the two are mixed, and the mix is shown as sRGB again.
#pragma once

#include <cstdint>

#include "toolkit/ops.h"

namespace toolkit {

float SrgbToLinear(uint8_t c);
uint8_t LinearToSrgb(float l);

// Writes the gradient into a premultiplied ARGB32 pixel buffer (cairo's layout), replacing what
// was there. Each pixel takes the colour at its centre.
void FillGradient(const OpLinearGradient& g, uint8_t* data, int stride, int width, int height);

}  // namespace toolkit
