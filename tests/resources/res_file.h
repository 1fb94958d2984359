// Reading a compiled Windows resource file (.res), as windres and rc write it: a run of records,
// each a header (data size, header size, type, name, data version, memory flags, language,
// version, characteristics) followed by its data, every record starting on a 4-byte boundary.
// A type or name is either 0xFFFF and a 16-bit number, or a zero-terminated UTF-16LE string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravo::testing {

// A resource type or name: a number, or (when Text is not empty) a string.
struct ResId {
  uint16_t Number = 0;
  std::u16string Text;
};

struct ResEntry {
  ResId Type;
  ResId Name;
  uint16_t Language = 0;
  std::string Data;
};

struct ResFile {
  std::vector<ResEntry> Entries;  // in file order, the leading empty record included
  std::string Error;              // where and why the file could not be read; empty when it was
};

ResFile ReadResFile(std::string_view bytes);

// Little-endian fields of resource data.
uint16_t Le16(std::string_view bytes, size_t at);
uint32_t Le32(std::string_view bytes, size_t at);

}  // namespace ravo::testing
