// The frame loop.
#pragma once

#include <optional>

#include "base/failure.h"
#include "toolkit/window.h"

namespace ravo::main {

// Serves the window's events until it is destroyed; returns the destroy event's failure.
std::optional<base::Failure> run(toolkit::Window& window);

}  // namespace ravo::main
