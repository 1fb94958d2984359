// The program's two faces, parsed from the embedded store, for text tests.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "ravo/reading_data/readers.h"
#include "toolkit/font.h"
#include "toolkit/shaper.h"

namespace ravo::testing {

inline toolkit::FontFace Face(const char* path) {
  auto bytes = reading_data::GetFont(path);
  auto face = toolkit::ParseFace(std::move(bytes.Value));
  if (!face.Ok()) {
    std::fprintf(stderr, "%s: %s\n", path, face.Error->Text.c_str());
    std::abort();
  }
  return face.Value;
}

// Kanit at normal weight, Rubik Scribble registered as bold.
inline toolkit::FontCollection ProgramFonts() {
  toolkit::FontCollection faces(2);
  faces[0].Font.Weight = toolkit::weight::kNormal;
  faces[0].Face = Face("fonts/Kanit-Regular.ttf");
  faces[1].Font.Weight = toolkit::weight::kBold;
  faces[1].Face = Face("fonts/RubikScribble-Regular.ttf");
  return faces;
}

}  // namespace ravo::testing
