// The command line of ravo-rates, read into one record, and its usage and help texts. The
// offices it names come from the office table.
//
//   ravo-rates [--json] [--record] [--amount AMOUNT] OFFICE CURRENCIES [--url URL]
//   ravo-rates [--json] [--record] [--amount AMOUNT] all CURRENCIES
//   ravo-rates watch CURRENCIES [--office OFFICE]... [--every DURATION] [--amount AMOUNT]
//              [--buy-above RATE] [--sell-below RATE] [--notify] [--repeat] [--json]
//   ravo-rates history CURRENCY [--office OFFICE]... [--since WHEN]
//              [--summary | --json | --csv | --plot FILE.png | --plot FILE.svg]
//   ravo-rates record
//
// CURRENCIES is one code or several with commas between them (EUR,USD). Options may stand
// anywhere, their values after a blank or an "=" (--every=90s); "--" ends them.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "amounts.h"
#include "base/failure.h"
#include "decimal.h"
#include "ravo/utilities/office_table.h"
#include "times.h"

namespace ravo::rates {

enum class CommandKind { Read, Watch, History, Record, Help, Version };

// How often a watch reads by default, and at least, unless every office it reads is on this
// machine: the offices are small businesses.
inline constexpr std::chrono::milliseconds kDefaultEvery = std::chrono::minutes(5);
inline constexpr std::chrono::milliseconds kShortestEvery = std::chrono::seconds(60);

enum class HistoryFormat { Text, Json, Csv, Plot, Summary };

struct Command {
  CommandKind Kind = CommandKind::Read;
  // The offices to read or show, in the table's order: the one named, or every office for `all`
  // and for watch and history without --office.
  std::vector<const utilities::OfficeFacts*> Offices;
  bool AllOffices = false;  // `all`: the offices are compared
  // In capitals, each once, in the order given; history takes one.
  std::vector<std::string> Currencies;
  std::optional<std::string> Url;
  bool Json = false;
  bool Record = false;
  std::optional<Amount> Exchanged;
  // watch
  std::chrono::milliseconds Every = kDefaultEvery;
  std::optional<Decimal> BuyAbove, SellBelow;
  bool Notify = false;  // a desktop notification at a met threshold
  bool Repeat = false;  // go on after a met threshold, and tell again at each new crossing
  // history
  HistoryFormat Format = HistoryFormat::Text;
  std::string PlotFile;
  std::optional<int64_t> Since;  // microseconds since 1970-01-01 UTC
};

// Reads the arguments (without the program's name). A usage error's text says what is wrong;
// relative times (--since 7d) are taken back from `now`.
base::Result<Command> ParseCommandLine(std::span<const std::string> args, Clock::time_point now);

// The currencies of a list such as a command line's word or RAVO_RECORD_CURRENCIES: codes with
// commas between them, in capitals, each once; none when a code is empty.
std::optional<std::vector<std::string>> CurrenciesOf(std::string_view word);

// The usage lines, for standard error after a usage error and at the top of the help.
std::string UsageText();

// The whole help, the offices listed from the table.
std::string HelpText();

}  // namespace ravo::rates
