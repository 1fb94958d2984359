// The font store as a Windows build writes it: its assembler, assembled by mingw-w64's assembler
// into a COFF object, must define every symbol the generated file table refers to, in a
// read-only data section, each file's bytes between its start and end symbols.
#include <gtest/gtest.h>

#include <regex>

#include "devkit/process.h"
#include "fonts/coff_object.h"

namespace ravo::testing {
namespace {

constexpr const char* kAssembler = "x86_64-w64-mingw32-as";

TEST(WindowsFontStore, AssemblesToCoffWithEverySymbolTheTableUses) {
  const std::string as = devkit::FindProgram(kAssembler);
  ASSERT_NE(as, "") << kAssembler << " is not on PATH: install the Debian package "
                    << "binutils-mingw-w64-x86-64 (scripts/setup.sh does)";
  const std::string dir = devkit::MakeTempDir("ravo-coff-");
  const std::string object = dir + "/store.obj";
  const int status =
      devkit::RunCommand({as, "-o", object, RAVO_COFF_STORE_DIR "/store_bytes.S"}, dir + "/as.log");
  const std::string log = devkit::ReadFile(dir + "/as.log");
  const CoffObject obj = ReadCoffObject(devkit::ReadFile(object));
  devkit::RemoveTree(dir);
  ASSERT_EQ(status, 0) << log;
  ASSERT_EQ(obj.Error, "");
  EXPECT_EQ(obj.Machine, kCoffMachineAmd64);

  const auto symbol = [&](const std::string& name) -> const CoffSymbol* {
    for (const CoffSymbol& s : obj.Symbols)
      if (s.Name == name) return &s;
    return nullptr;
  };
  // The table's rows: {"store path", start symbol, end symbol}; the symbols are extern "C".
  const std::string table = devkit::ReadFile(RAVO_COFF_STORE_DIR "/store_table.cpp");
  const std::regex row(R"re(\{"([^"]*)", (\w+), (\w+)\},)re");
  int rows = 0;
  for (std::sregex_iterator it(table.begin(), table.end(), row), end; it != end; ++it, ++rows) {
    const std::string path = (*it)[1], from = (*it)[2], to = (*it)[3];
    EXPECT_NE(table.find("extern \"C\" const unsigned char " + from + "[];"), std::string::npos);
    const CoffSymbol* begin = symbol(from);
    const CoffSymbol* stop = symbol(to);
    ASSERT_TRUE(begin && stop) << path << ": " << from << " or " << to << " is not defined";
    EXPECT_EQ(begin->StorageClass, kCoffClassExternal) << from;
    EXPECT_EQ(stop->StorageClass, kCoffClassExternal) << to;
    ASSERT_GT(begin->Section, 0) << from;
    ASSERT_LE(begin->Section, int(obj.Sections.size())) << from;
    ASSERT_EQ(stop->Section, begin->Section) << to;
    const CoffSection& section = obj.Sections[begin->Section - 1];
    EXPECT_EQ(section.Name, ".rdata") << path;
    EXPECT_EQ(
        section.Characteristics & (kCoffInitializedData | kCoffRead | kCoffWrite | kCoffExecute),
        kCoffInitializedData | kCoffRead)
        << path << ": not read-only data";
    EXPECT_EQ(begin->Value % 16, 0u) << path << ": not 16-byte aligned";
    ASSERT_LE(begin->Value, stop->Value);
    ASSERT_LE(stop->Value, section.Data.size());
    const std::string file = path.substr(path.rfind('/') + 1);
    EXPECT_TRUE(section.Data.substr(begin->Value, stop->Value - begin->Value) ==
                devkit::ReadFile(RAVO_COFF_FILES_DIR "/" + file))
        << path << ": the bytes between the symbols are not the file's";
  }
  EXPECT_EQ(rows, 2);
}

}  // namespace
}  // namespace ravo::testing
