// The frame loop.
#pragma once

#include "base/failure.h"
#include "toolkit/window.h"

namespace ravo::main {

// Serves the window's events until it is destroyed; returns the destroy event's failure. A font
// collection that cannot be loaded is fatal: the failure's text is logged and the process ends.
base::Result<void> run(toolkit::Window& window);

}  // namespace ravo::main
