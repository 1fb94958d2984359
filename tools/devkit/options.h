// The command lines of the development tools (the measuring programs under bench/, the demo
// offices, the soak), each read by a table of its options: the names, which of them take a
// value, the usage text and the usage errors are in one place, and each program only turns the
// values it was given into its own record.
//
//   constexpr devkit::OptionRule kOptions[] = {{"--runs", "N", "runs of each program"}, ...};
//   const devkit::CommandSpec spec{"perf_ratios", kOptions, ""};
//   for (const devkit::GivenOption& o : devkit::ReadCommandLineOrExit(spec, argc, argv).Options)
//     ...
//
// Options may stand anywhere before "--"; the arguments that are not options, and every one
// after "--", are the operands. "-h" and "--help" ask for the usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"

namespace ravo::devkit {

struct OptionRule {
  std::string_view Name;   // "--runs"
  std::string_view Value;  // its value as the usage names it ("N"); empty: it takes none
  std::string_view Help;   // what it does, a line of the usage text; may be empty
  bool Repeats = false;    // may be given more than once ("--mode A=x --mode B=y")
};

// A program's command line: its name in messages, its options, and its operands as the usage
// line writes them after the options ("-- PROGRAM [ARGS...]"; empty for none).
struct CommandSpec {
  std::string_view Program;
  std::span<const OptionRule> Options;
  std::string_view Operands;
};

struct GivenOption {
  const OptionRule* Rule;
  std::string Value;  // empty for an option that takes none
};

struct CommandLine {
  bool Help = false;                  // -h or --help was given
  std::vector<GivenOption> Options;   // in the order given
  std::vector<std::string> Operands;  // in the order given
};

// Reads `args` (without the program's name) by the spec's options. A usage error's text says
// what is wrong: "unknown option --x", "--runs needs N", "--save is given twice".
base::Result<CommandLine> ReadCommandLine(const CommandSpec& spec,
                                          std::span<const std::string> args);

// "usage: NAME [--runs N] [--no-build] OPERANDS", then a line for each option with a help text.
std::string UsageText(const CommandSpec& spec);

// Writes "NAME: why" and the usage text to standard error and ends the program with status 2.
[[noreturn]] void ExitWithUsage(const CommandSpec& spec, std::string_view why);

// The command line of a program's main: -h or --help writes the usage text to standard output
// and ends the program with status 0; a usage error ends it through ExitWithUsage.
CommandLine ReadCommandLineOrExit(const CommandSpec& spec, int argc, char** argv);

// `text` as a whole number written in decimal digits alone, from `least` to `most`; none for
// anything else.
std::optional<uint64_t> WholeNumber(std::string_view text, uint64_t least = 0,
                                    uint64_t most = UINT64_MAX);

}  // namespace ravo::devkit
