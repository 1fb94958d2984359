// The frame loop.
#pragma once

#include "base/failure.h"
#include "toolkit/window.h"

namespace ravo::main {

// Serves the window's events until it is destroyed; returns the destroy event's failure, or the
// font collection's when it cannot be loaded (then before the first frame). The caller reports
// a returned failure.
base::Result<void> run(toolkit::Window& window);

}  // namespace ravo::main
