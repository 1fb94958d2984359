// The program's one clock: monotonic, for frame times, animations, deadlines and time limits.
// Only differences between its time points mean anything.
#pragma once

#include <chrono>

namespace base {

using Clock = std::chrono::steady_clock;

}  // namespace base
