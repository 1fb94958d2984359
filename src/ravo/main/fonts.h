// The program's font collection, parsed from the embedded font store.
#pragma once

#include "base/failure.h"
#include "toolkit/font.h"

namespace ravo::main {

// Kanit (normal weight) then Rubik Scribble (registered as bold), both regular style with an
// empty typeface name. A file the store cannot deliver is fatal ("Error reading font: ..."); a
// file that does not parse returns the parser's failure.
base::Result<toolkit::FontCollection> loadFontCollection();

}  // namespace ravo::main
