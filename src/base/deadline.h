// A point in time after which a piece of work is abandoned, which its owner can also release
// early. Copies share the release flag, so a worker holding a copy sees the owner's release.
#pragma once

#include <atomic>
#include <memory>

#include "base/clock.h"

namespace base {

struct Deadline {
  Clock::time_point At{};
  std::shared_ptr<std::atomic<bool>> Released = std::make_shared<std::atomic<bool>>(false);
};

inline Deadline NewDeadline(Clock::duration in) {
  return Deadline{Clock::now() + in};
}

// Ends the deadline now: work bound to it stops as if its time had run out.
inline void ReleaseDeadline(const Deadline& d) {
  d.Released->store(true);
}

}  // namespace base
