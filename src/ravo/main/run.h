// The frame loop.
#pragma once

#include <optional>

#include "ravo/utilities/failure.h"
#include "toolkit/window.h"

namespace ravo::main {

// Serves the window's events until it is destroyed; returns the destroy event's failure.
std::optional<Failure> run(toolkit::Window& window);

}  // namespace ravo::main
