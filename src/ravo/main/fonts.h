// The program's font collection, parsed from the embedded font store.
#pragma once

#include "base/failure.h"
#include "toolkit/font.h"

namespace ravo::main {

// Kanit (normal weight) then Rubik Scribble (registered as bold), both regular style with an
// empty typeface name. A file the store cannot deliver fails with "Error reading font: " and the
// store's text; a file that does not parse with the parser's failure. The second file is not
// tried when the first fails. The caller ends the process with the failure's text (run).
base::Result<toolkit::FontCollection> loadFontCollection();

}  // namespace ravo::main
