// The program's one theme: the toolkit's defaults over the embedded font collection.
#pragma once

#include "toolkit/font.h"
#include "toolkit/theme.h"

namespace ravo::main {

// The toolkit's default theme with a shaper that sees only `faces` (never the system's fonts)
// and a finger size of 45 dp, which none of the program's elements reads.
toolkit::UiTheme NewAppTheme(toolkit::FontCollection faces);

}  // namespace ravo::main
