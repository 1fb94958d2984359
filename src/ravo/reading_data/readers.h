// Reading files from the font store.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/failure.h"

namespace ravo::reading_data {

// A copy of the whole file at `path` (exact, case-sensitive, no leading "/"). On failure no
// bytes and a failure whose text is a line feed, "Failed to read font file at path: '", the
// path, "': " and the store's reason.
base::Result<std::vector<uint8_t>> GetFont(std::string_view path);

}  // namespace ravo::reading_data
