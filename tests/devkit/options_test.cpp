// The tools' command lines read by a table of their options: the values and operands they give,
// the usage errors, and the usage text made from the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devkit/options.h"

namespace ravo::devkit {
namespace {

constexpr OptionRule kRules[] = {
    {"--runs", "N", "runs of each program"},
    {"--steady", "", "rates that do not move"},
    {"--mode", "OFFICE=MODE", "", true},
};
const CommandSpec kSpec{"tool", kRules, "-- PROGRAM [ARGS...]"};

// "name=value" for each option given, then the operands after a "|".
std::string Shown(const CommandLine& line) {
  std::string text;
  for (const GivenOption& o : line.Options)
    text.append(o.Rule->Name).append("=").append(o.Value).append(" ");
  text += "|";
  for (const std::string& operand : line.Operands) text.append(" ").append(operand);
  return text;
}

TEST(CommandLine, OptionsAnywhereBeforeTheEndOfOptionsAndTheRestOperands) {
  const struct {
    std::vector<std::string> Args;
    std::string Want;  // Shown, or the usage error's text
    bool Help = false;
  } cases[] = {
      {{}, "|"},
      {{"--runs", "3", "--steady"}, "--runs=3 --steady= |"},
      {{"run", "--runs", "--steady", "--", "prog", "--runs", "-"},
       "--runs=--steady | run prog --runs -"},
      {{"--mode", "a=ok", "x", "--mode", "b=down"}, "--mode=a=ok --mode=b=down | x"},
      {{"-", "--steady"}, "--steady= | -"},
      {{"--help", "--runs", "2"}, "--runs=2 |", true},
      {{"-h"}, "|", true},
      {{"--", "--help"}, "| --help"},
      {{"--runs"}, "--runs needs N"},
      {{"--steady", "--steady"}, "--steady is given twice"},
      {{"--runs", "1", "--runs", "2"}, "--runs is given twice"},
      {{"--run", "1"}, "unknown option --run"},
      {{"-x"}, "unknown option -x"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& a : c.Args) trace += a + " ";
    SCOPED_TRACE(trace);
    const base::Result<CommandLine> line = ReadCommandLine(kSpec, c.Args);
    EXPECT_EQ(line.Ok() ? Shown(line.Value) : line.Error->Text, c.Want);
    EXPECT_EQ(line.Value.Help, c.Help);
  }
}

TEST(CommandLine, TheUsageTextComesFromTheTable) {
  EXPECT_EQ(UsageText(kSpec),
            "usage: tool [--runs N] [--steady] [--mode OFFICE=MODE]... -- PROGRAM [ARGS...]\n"
            "  --runs N  runs of each program\n"
            "  --steady  rates that do not move\n");
  // A line that would pass 100 columns goes on under the first option.
  const std::vector<OptionRule> many(12, OptionRule{"--option", "VALUE", ""});
  std::string five;
  for (int i = 0; i < 5; ++i) five += " [--option VALUE]";
  const std::string indent(11, ' ');
  EXPECT_EQ(UsageText({"tool", many, "FILE"}), "usage: tool" + five + "\n" + indent + five + "\n" +
                                                   indent +
                                                   " [--option VALUE] [--option VALUE] FILE\n");
}

TEST(CommandLine, WholeNumbersInTheirBoundsAndNothingElse) {
  EXPECT_EQ(WholeNumber("0"), 0u);
  EXPECT_EQ(WholeNumber("0042"), 42u);
  EXPECT_EQ(WholeNumber("18446744073709551615"), std::nullopt) << "20 digits";
  EXPECT_EQ(WholeNumber("9999999999999999999"), 9999999999999999999u);
  EXPECT_EQ(WholeNumber("5", 1, 5), 5u);
  EXPECT_EQ(WholeNumber("6", 1, 5), std::nullopt);
  EXPECT_EQ(WholeNumber("0", 1, 5), std::nullopt);
  for (const char* bad : {"", "-1", "+1", "1.5", " 1", "1 ", "1e3", "0x10"})
    EXPECT_EQ(WholeNumber(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace ravo::devkit
