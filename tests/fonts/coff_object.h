// Reading a COFF object file, as the Windows assemblers write it: the file header, the section
// table (name, raw data, characteristics) and the symbol table with its string table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravo::testing {

struct CoffSection {
  std::string Name;
  uint32_t Characteristics = 0;
  std::string Data;  // the raw data
};

struct CoffSymbol {
  std::string Name;
  uint32_t Value = 0;  // offset in its section
  int Section = 0;     // 1-based index into Sections; 0 or less: undefined, absolute, debug
  uint8_t StorageClass = 0;
};

struct CoffObject {
  uint16_t Machine = 0;
  std::vector<CoffSection> Sections;
  std::vector<CoffSymbol> Symbols;  // auxiliary records left out
  std::string Error;                // empty when the file could be read
};

inline constexpr uint16_t kCoffMachineAmd64 = 0x8664;
inline constexpr uint8_t kCoffClassExternal = 2;
inline constexpr uint32_t kCoffInitializedData = 0x00000040;
inline constexpr uint32_t kCoffExecute = 0x20000000;
inline constexpr uint32_t kCoffRead = 0x40000000;
inline constexpr uint32_t kCoffWrite = 0x80000000;

CoffObject ReadCoffObject(std::string_view bytes);

}  // namespace ravo::testing
