/*
 * Turns the arguments into text and an exit status but neither prints nor exits; main writes both
 * strings and returns the status. Options are only noted while the loop runs, so a bad argument
 * anywhere wins over help or version. Usage errors and help both show kUsage.
 */
#include "ravo/main/command_line.h"

#include <string_view>

#include "base/clip.h"
#include "base/terminal_text.h"
#include "ravo/utilities/ca_file.h"
#include "ravo/utilities/offices.h"

namespace ravo::main {
namespace {

constexpr char kUsage[] = "usage: ravo [-h | --help | -V | --version]\n";

std::string Help() {
  // The first operand must be a std::string, since two string literals cannot be added.
  return std::string(kUsage) +
         "\n"
         "Shows in a window what local currency exchange offices pay and ask for a currency,\n"
         "in zloty.\n"
         "\n"
         "  -h, --help     show this help\n"
         "  -V, --version  show the version\n"
         "\n"
         "The offices' hosts are the settings\n"
         "  " +
         utilities::HostSettingNames() +
         "\n"
         "(a host name or address with an optional :port each), read from the environment,\n"
         "then from the settings file $XDG_CONFIG_HOME/ravo/offices.conf\n"
         "(~/.config/ravo/offices.conf), which holds NAME=VALUE lines with the same names.\n"
         "The environment wins. " +
         std::string(utilities::kCaFileSetting) +
         ", in either place, names a PEM file of\n"
         "certificate authorities to trust besides the system's; without it SSL_CERT_FILE does.\n"
         "\n"
         "Exit status: 0 when the window is closed, 1 after a fatal error (shown in a message\n"
         "box too when a display can show one), 2 for a usage error.\n";
}

CommandLineAnswer UsageError(const std::string& why) {
  return {"", "ravo: " + why + "\n" + kUsage, 2};
}

}  // namespace

// For example, "--help foo" gives the usage error for foo with status 2, not the help.
std::optional<CommandLineAnswer> AnswerCommandLine(std::span<const char* const> args) {
  bool help = false, version = false;
  for (const char* arg : args) {
    const std::string_view a = arg;
    if (a == "-h" || a == "--help") {
      help = true;
    } else if (a == "-V" || a == "--version") {
      version = true;
    } else {
      // Cut first, then made safe, so the cut cannot split what TerminalText writes.
      const std::string shown = base::TerminalText(base::Clipped(a));
      // A lone "-" has size 1 and so counts as an unexpected argument, not an option.
      return UsageError(a.starts_with('-') && a.size() > 1 ? "unknown option " + shown
                                                           : "unexpected argument " + shown);
    }
  }
  // Help wins when both are asked for, in either order.
  if (help) return CommandLineAnswer{Help(), "", 0};
  if (version) return CommandLineAnswer{"ravo " RAVO_VERSION "\n", "", 0};
  return std::nullopt;
}

}  // namespace ravo::main
