/*
 * Decodes a COFF object held in memory into sections and symbols, checking that each range lies
 * inside the buffer before it is read. The file header gives the place and size of the section
 * table, the symbol table and the string table that directly follows the symbols. The string table
 * is located first, because long section and symbol names are offsets into it. The first failed
 * check ends the read with its reason in Error.
 */
#include "fonts/coff_object.h"

#include <cstdlib>

namespace ravo::testing {
namespace {

constexpr size_t kFileHeader = 20;
constexpr size_t kSectionHeader = 40;
constexpr size_t kSymbolRecord = 18;

// Reads low byte first without a bounds check, so callers must have checked the range. The uint8_t
// casts keep a signed char from spreading its sign: 0x64, 0x86 gives 0x8664.
uint16_t Le16(std::string_view b, size_t at) {
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
uint32_t Le32(std::string_view b, size_t at) {
  return uint32_t(Le16(b, at)) | uint32_t(Le16(b, at + 2)) << 16;
}

// A zero-terminated string of the string table, which starts with its own 4-byte size.
bool StringAt(std::string_view strings, uint32_t offset, std::string& out) {
  if (offset < 4 || offset >= strings.size()) return false;
  const size_t end = strings.find('\0', offset);
  if (end == std::string_view::npos) return false;
  out = std::string(strings.substr(offset, end - offset));
  return true;
}

// A short name fills up to 8 bytes, zero-padded.
std::string ShortName(std::string_view field) {
  // With no zero byte, find returns npos and the whole field is the name.
  return std::string(field.substr(0, field.find('\0')));
}

}  // namespace

CoffObject ReadCoffObject(std::string_view bytes) {
  CoffObject obj;
  // Sections and symbols read before the failure stay in the result, so Error must be looked at
  // first.
  const auto fail = [&](const std::string& why) {
    obj.Error = why;
    return obj;
  };
  if (bytes.size() < kFileHeader) return fail("shorter than a file header");
  obj.Machine = Le16(bytes, 0);
  const size_t sections = Le16(bytes, 2);
  const size_t symbolsAt = Le32(bytes, 8);
  const size_t symbols = Le32(bytes, 12);
  const size_t sectionsAt = kFileHeader + Le16(bytes, 16);
  if (sectionsAt + sections * kSectionHeader > bytes.size()) return fail("section table cut off");
  // Dividing the remaining bytes avoids a product; the first test keeps the subtraction from
  // wrapping.
  if (symbolsAt > bytes.size() || (bytes.size() - symbolsAt) / kSymbolRecord < symbols)
    return fail("symbol table cut off");
  const size_t stringsAt = symbolsAt + symbols * kSymbolRecord;
  if (bytes.size() - stringsAt < 4 || bytes.size() - stringsAt < Le32(bytes, stringsAt))
    return fail("string table cut off");
  const std::string_view strings = bytes.substr(stringsAt, Le32(bytes, stringsAt));

  for (size_t i = 0; i < sections; ++i) {
    const std::string_view h = bytes.substr(sectionsAt + i * kSectionHeader, kSectionHeader);
    CoffSection s;
    s.Name = ShortName(h.substr(0, 8));
    // "/4" means offset 4 in decimal, the first string after the size field.
    if (s.Name.starts_with("/") &&
        !StringAt(strings, uint32_t(std::strtoul(s.Name.c_str() + 1, nullptr, 10)), s.Name))
      return fail("section " + std::to_string(i) + ": bad long name");
    const size_t size = Le32(h, 16);
    const size_t at = Le32(h, 20);
    if (at > bytes.size() || bytes.size() - at < size)
      return fail("section " + s.Name + ": data cut off");
    s.Data = std::string(bytes.substr(at, size));
    s.Characteristics = Le32(h, 36);
    obj.Sections.push_back(std::move(s));
  }

  for (size_t i = 0; i < symbols; ++i) {
    const std::string_view r = bytes.substr(symbolsAt + i * kSymbolRecord, kSymbolRecord);
    CoffSymbol s;
    // Four zero bytes mark a long name, whose offset is in the next four.
    if (Le32(r, 0) == 0) {
      if (!StringAt(strings, Le32(r, 4), s.Name))
        return fail("symbol " + std::to_string(i) + ": bad long name");
    } else {
      s.Name = ShortName(r.substr(0, 8));
    }
    s.Value = Le32(r, 8);
    // The signed cast turns 0xFFFF into -1.
    s.Section = int16_t(Le16(r, 12));
    s.StorageClass = uint8_t(r[16]);
    i += uint8_t(r[17]);  // auxiliary records
    obj.Symbols.push_back(std::move(s));
  }
  return obj;
}

}  // namespace ravo::testing
