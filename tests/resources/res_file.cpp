/*
 * Decodes .res bytes in one forward pass. ReadResFile takes a record's two sizes, checks them
 * against the bytes left, lets ReadId advance over type and name, and requires the fixed fields to
 * end exactly where the header does. The first bad record stops the pass: Error gets its offset
 * and the entries before it stay.
 */
#include "resources/res_file.h"

namespace ravo::testing {
namespace {

// The fields after the type and the name: data version, memory flags, language, version and
// characteristics.
constexpr size_t kHeaderTail = 16;

size_t Align4(size_t n) {
  return (n + 3) & ~size_t{3};
}

// Reads a type or a name at `at`, not past `end`; moves `at` past it. False when it runs over.
bool ReadId(std::string_view bytes, size_t& at, size_t end, ResId& id) {
  // Needs at <= end, because the subtraction is unsigned.
  if (end - at < 2) return false;
  if (Le16(bytes, at) == 0xFFFF) {
    if (end - at < 4) return false;
    id.Number = Le16(bytes, at + 2);
    at += 4;
    return true;
  }
  for (;;) {
    if (end - at < 2) return false;
    const char16_t c = Le16(bytes, at);
    at += 2;
    if (c == 0) return true;
    id.Text.push_back(c);
  }
}

}  // namespace

// The uint8_t casts keep bytes from 0x80 up from being sign-extended. The caller makes sure that
// at + 1 is in range.
uint16_t Le16(std::string_view bytes, size_t at) {
  return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

uint32_t Le32(std::string_view bytes, size_t at) {
  return uint32_t(Le16(bytes, at)) | uint32_t(Le16(bytes, at + 2)) << 16;
}

ResFile ReadResFile(std::string_view bytes) {
  ResFile file;
  size_t at = 0;
  while (at < bytes.size()) {
    const auto fail = [&](const std::string& why) {
      file.Error = "record at offset " + std::to_string(at) + ": " + why;
      return file;
    };
    if (bytes.size() - at < 8) return fail("truncated header");
    const uint32_t dataSize = Le32(bytes, at);
    const uint32_t headerSize = Le32(bytes, at + 4);
    if (headerSize < 8 + 4 + 4 + kHeaderTail || headerSize % 4 != 0)
      return fail("header size " + std::to_string(headerSize));
    // Subtracting from the bytes left, instead of adding the sizes to `at`, cannot wrap round.
    if (bytes.size() - at < headerSize || bytes.size() - at - headerSize < dataSize)
      return fail("runs past the end of the file");
    const size_t headerEnd = at + headerSize;
    ResEntry entry;
    size_t field = at + 8;
    if (!ReadId(bytes, field, headerEnd, entry.Type)) return fail("type runs past the header");
    if (!ReadId(bytes, field, headerEnd, entry.Name)) return fail("name runs past the header");
    field = Align4(field);
    if (field + kHeaderTail != headerEnd) return fail("header size does not match its fields");
    entry.Language = Le16(bytes, field + 6);
    entry.Data = std::string(bytes.substr(headerEnd, dataSize));
    file.Entries.push_back(std::move(entry));
    // May land past the end when the last record has no padding, which simply ends the loop.
    at = Align4(headerEnd + dataSize);
  }
  return file;
}

}  // namespace ravo::testing
