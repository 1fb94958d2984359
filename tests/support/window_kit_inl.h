/*
 * Polls a window with fresh captures every 50 ms until the caller's predicate accepts one.
 */
#pragma once

#include <thread>

#include "base/clock.h"

namespace ravo::testing {

template <class Pred>
Capture CaptureWhen(const Xvfb& x, const WindowInfo& w, Pred ready,
                    std::chrono::milliseconds timeout) {
  const auto end = base::Clock::now() + timeout;
  for (;;) {
    Capture c = CaptureWindow(x, w);
    // The clock comes second, so a zero timeout still tries one capture.
    if (ready(c) || base::Clock::now() >= end) return c;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace ravo::testing
