// Reading files from the font store.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/failure.h"

namespace ravo::reading_data {

// The whole file at `path` (exact, case-sensitive, no leading "/"), where the store holds it:
// read-only, for the life of the process, so a caller reads it without a copy. On failure no
// bytes and a failure whose text is a line feed, "Failed to read font file at path: '", the
// path, "': " and the store's reason.
base::Result<std::span<const uint8_t>> GetFont(std::string_view path);

}  // namespace ravo::reading_data
