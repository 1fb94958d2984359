/*
 * Turns an argument vector into options and operands by a table of rules, and writes the usage
 * text from that same table. A main calls ReadCommandLineOrExit, which runs ReadCommandLine and
 * ends the process on a usage error or a help request; ReadCommandLine itself only returns the
 * failure. Option values stay text here, and WholeNumber is the checked conversion for numeric
 * ones. Each GivenOption points into the spec's rules, so that table must outlive the CommandLine.
 */
#include "devkit/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ravo::devkit {

base::Result<CommandLine> ReadCommandLine(const CommandSpec& spec,
                                          std::span<const std::string> args) {
  CommandLine line;
  auto usage = [](std::string text) {
    return base::Result<CommandLine>{{}, base::NewFailure(std::move(text))};
  };
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" or an empty argument is too short to be an option and becomes an operand.
    if (!options || arg.size() < 2 || arg.front() != '-') {
      line.Operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options = false;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      line.Help = true;
      continue;
    }
    const auto rule = std::find_if(spec.Options.begin(), spec.Options.end(),
                                   [&](const OptionRule& r) { return r.Name == arg; });
    if (rule == spec.Options.end()) return usage("unknown option " + arg);
    // Rules are compared by address, which works because each match points into the same table.
    const bool again = std::any_of(line.Options.begin(), line.Options.end(),
                                   [&](const GivenOption& g) { return g.Rule == &*rule; });
    if (again && !rule->Repeats) return usage(arg + " is given twice");
    std::string value;
    if (!rule->Value.empty()) {
      if (i + 1 == args.size()) return usage(arg + " needs " + std::string(rule->Value));
      // The next argument is taken whatever it looks like: in "--runs --", the "--" is the value
      // and does not end the options.
      value = args[++i];
    }
    line.Options.push_back({&*rule, std::move(value)});
  }
  return {std::move(line), std::nullopt};
}

std::string UsageText(const CommandSpec& spec) {
  // The usage line, broken before a word that would pass kWidth and carried on under the first.
  constexpr size_t kWidth = 100;
  std::string text = "usage: " + std::string(spec.Program);
  const size_t indent = text.size() + 1;
  size_t lineStart = 0;
  auto word = [&](const std::string& w) {
    // With 90 characters on the line, a 9-character word makes 100 with its space and stays, and a
    // 10-character one moves down. The second test keeps a word too long for any line from leaving
    // an empty line before it.
    if (text.size() - lineStart + 1 + w.size() > kWidth && text.size() - lineStart > indent) {
      lineStart = text.size() + 1;
      text.append("\n").append(indent - 1, ' ');
    }
    text.append(" ").append(w);
  };
  size_t widest = 0;
  for (const OptionRule& r : spec.Options) {
    std::string shown(r.Name);
    if (!r.Value.empty()) shown.append(" ").append(r.Value);
    word("[" + shown + (r.Repeats ? "]..." : "]"));
    if (!r.Help.empty()) widest = std::max(widest, shown.size());
  }
  if (!spec.Operands.empty()) word(std::string(spec.Operands));
  text += '\n';
  for (const OptionRule& r : spec.Options) {
    if (r.Help.empty()) continue;
    std::string shown(r.Name);
    if (!r.Value.empty()) shown.append(" ").append(r.Value);
    // Cannot wrap below zero: widest was taken over the same options, those with a help text.
    text.append("  ").append(shown).append(widest + 2 - shown.size(), ' ');
    text.append(r.Help).append("\n");
  }
  return text;
}

void ExitWithUsage(const CommandSpec& spec, std::string_view why) {
  std::fprintf(stderr, "%.*s: %.*s\n%s", static_cast<int>(spec.Program.size()), spec.Program.data(),
               static_cast<int>(why.size()), why.data(), UsageText(spec).c_str());
  std::exit(2);
}

CommandLine ReadCommandLineOrExit(const CommandSpec& spec, int argc, char** argv) {
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  base::Result<CommandLine> line = ReadCommandLine(spec, args);
  // Errors come before help, so "--help --bogus" ends with status 2.
  if (!line.Ok()) ExitWithUsage(spec, line.Error->Text);
  if (line.Value.Help) {
    std::fputs(UsageText(spec).c_str(), stdout);
    std::exit(0);
  }
  return std::move(line.Value);
}

std::optional<uint64_t> WholeNumber(std::string_view text, uint64_t least, uint64_t most) {
  // Nineteen digits stay below 2^64, so the sum below cannot overflow.
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != text.npos)
    return std::nullopt;
  uint64_t n = 0;
  for (const char c : text) n = n * 10 + static_cast<uint64_t>(c - '0');
  if (n < least || n > most) return std::nullopt;
  return n;
}

}  // namespace ravo::devkit
