// Waiting in tests for what another thread or process brings about.
#pragma once

#include <chrono>
#include <thread>

#include "base/clock.h"

namespace ravo::testing {

// Asks `done` every 5 ms until it says yes (true) or `limit` has passed (false).
template <class Pred>
bool WaitFor(Pred done, std::chrono::milliseconds limit) {
  const auto until = base::Clock::now() + limit;
  while (!done()) {
    if (base::Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace ravo::testing
