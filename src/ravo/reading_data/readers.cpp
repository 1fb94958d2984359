#include "ravo/reading_data/readers.h"

#include <string>

#include "ravo/reading_data/store.h"

namespace ravo::reading_data {

namespace {

// The store's own lookup: exact byte-for-byte match of the path.
const StoreFile* Find(std::string_view path) {
  for (const StoreFile& f : font)
    if (path == f.Path) return &f;
  return nullptr;
}

}  // namespace

base::Result<std::span<const uint8_t>> GetFont(std::string_view path) {
  if (const StoreFile* f = Find(path)) return {std::span<const uint8_t>(f->Begin, f->End), {}};
  base::Failure reason = base::NewFailure("no such file in the embedded font store");
  // The path goes in after wrapping, so a "%w" inside it is printed as it is.
  base::Failure wrapped = base::WrapFailure("': %w", std::move(reason));
  wrapped.Text.insert(0, "\nFailed to read font file at path: '" + std::string(path));
  return {{}, std::move(wrapped)};
}

}  // namespace ravo::reading_data
