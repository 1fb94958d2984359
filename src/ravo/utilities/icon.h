// The program's icon: a gold coin with two exchange arrows on the window's dark gradient.
#pragma once

#include "toolkit/ops.h"

namespace ravo::utilities {

// Appends the icon, `size` px square with its top left at the origin, to the operation list.
void DrawIcon(toolkit::Ops& ops, int size);

}  // namespace ravo::utilities
