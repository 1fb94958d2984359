/*
 * Captures a window again and again, 50 ms apart, until a predicate accepts the capture or time
 * runs out.
 */
#pragma once

#include <thread>

namespace guikit {

template <class Pred>
Capture CaptureWhen(const Xvfb& x, const WindowInfo& w, Pred ready,
                    std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Capture c = CaptureWindow(x, w);
    // At the timeout the last capture is returned unaccepted, so the caller has to test it again.
    if (ready(c) || std::chrono::steady_clock::now() >= end) return c;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace guikit
