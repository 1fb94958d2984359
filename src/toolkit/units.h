// Device-independent lengths: dp for sizes, sp for text. Both become whole pixels by the scale
// that the window reports, rounded half away from zero.
#pragma once

#include <cmath>

namespace toolkit {

struct Metric {
  float PxPerDp = 1;
  float PxPerSp = 1;
};

// scale × value rounded to the nearest whole pixel, halves away from zero; a scale of 0 counts
// as 1 (a window that has not reported its density yet).
inline int ScaledPx(float scale, float value) {
  if (scale == 0) scale = 1;
  return static_cast<int>(std::lround(scale * value));
}
inline int Dp(const Metric& m, float v) {
  return ScaledPx(m.PxPerDp, v);
}
inline int Sp(const Metric& m, float v) {
  return ScaledPx(m.PxPerSp, v);
}

}  // namespace toolkit
