// The program's command line: it takes no arguments but the questions of what it is.
//
//   ravo                   opens the window
//   ravo -h | --help       writes a short help on standard output
//   ravo -V | --version    writes its name and version on standard output
#pragma once

#include <optional>
#include <span>
#include <string>

namespace ravo::main {

// What the program answers without opening its window.
struct CommandLineAnswer {
  std::string Out;  // for the standard output stream
  std::string Err;  // for the standard error stream
  int Status = 0;   // 0 for help and version, 2 for a usage error
};

// The answer to `args` (the arguments after the program's name): none when the window is to
// open; the help or the version; or, for anything else, "ravo: " and what is wrong, then the
// usage line, with status 2. An argument is echoed cut and made safe for a terminal.
std::optional<CommandLineAnswer> AnswerCommandLine(std::span<const char* const> args);

}  // namespace ravo::main
