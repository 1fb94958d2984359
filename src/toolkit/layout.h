// What every layout function receives and returns.
#pragma once

#include <algorithm>

#include "base/clock.h"
#include "toolkit/ops.h"
#include "toolkit/units.h"

namespace toolkit {

struct Constraints {
  int MinW = 0, MinH = 0, MaxW = 0, MaxH = 0;
};

struct InputState;

struct LayoutContext {
  Constraints C;
  Metric M;
  base::Clock::time_point Now;  // the frame's time
  Ops* O = nullptr;
  InputState* In = nullptr;  // may be null when nothing takes input (tests, icon rendering)
};

// Width and height in px; the baseline is measured upward from the bottom edge (0: no text).
struct LayoutSize {
  int Width = 0, Height = 0, Baseline = 0;
  friend bool operator==(const LayoutSize&, const LayoutSize&) = default;
};

inline LayoutSize Constrain(const Constraints& c, LayoutSize s) {
  s.Width = std::clamp(s.Width, c.MinW, std::max(c.MinW, c.MaxW));
  s.Height = std::clamp(s.Height, c.MinH, std::max(c.MinH, c.MaxH));
  return s;
}

// Constraints that only allow exactly w × h.
inline Constraints Exact(int w, int h) {
  return {w, h, w, h};
}

}  // namespace toolkit
