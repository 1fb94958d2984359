// The program's font collection, as the program loads it from the embedded store, for tests that
// shape and lay out text with it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "ravo/main/fonts.h"
#include "toolkit/font.h"

namespace ravo::testing {

// Kanit at normal weight, Rubik Scribble registered as bold. A store that cannot serve them
// ends the test process with the failure's text.
inline toolkit::FontCollection ProgramFonts() {
  base::Result<toolkit::FontCollection> faces = main::loadFontCollection();
  if (!faces.Ok()) {
    std::fprintf(stderr, "fonts: %s\n", faces.Error->Text.c_str());
    std::abort();
  }
  return std::move(faces.Value);
}

}  // namespace ravo::testing
