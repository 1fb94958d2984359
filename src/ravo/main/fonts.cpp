#include "ravo/main/fonts.h"

#include <string>

#include "ravo/reading_data/readers.h"

namespace ravo::main {

namespace {

// Reads and parses one file. A file the store cannot deliver fails with "Error reading font: "
// and the store's text; one that does not parse with the parser's text, unchanged.
base::Result<toolkit::FontFace> LoadFace(std::string_view path) {
  base::Result<std::span<const uint8_t>> bytes = reading_data::GetFont(path);
  if (!bytes.Ok()) return {{}, base::WrapFailure("Error reading font: %w", *bytes.Error)};
  return toolkit::ParseLastingFace(bytes.Value);
}

}  // namespace

base::Result<toolkit::FontCollection> loadFontCollection() {
  base::Result<toolkit::FontFace> kanit = LoadFace("fonts/Kanit-Regular.ttf");
  if (!kanit.Ok()) return {{}, std::move(kanit.Error)};
  base::Result<toolkit::FontFace> rubik = LoadFace("fonts/RubikScribble-Regular.ttf");
  if (!rubik.Ok()) return {{}, std::move(rubik.Error)};
  toolkit::FontCollection faces;
  faces.push_back({{"", toolkit::FontStyle::Regular, toolkit::weight::kNormal}, kanit.Value});
  faces.push_back({{"", toolkit::FontStyle::Regular, toolkit::weight::kBold}, rubik.Value});
  return {std::move(faces), {}};
}

}  // namespace ravo::main
