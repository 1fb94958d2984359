#include "arguments.h"

#include <algorithm>
#include <string_view>

#include "base/ascii.h"
#include "rate_rule.h"
#include "ravo/fetching_data/http_client.h"
#include "ravo/utilities/currencies.h"

namespace ravo::rates {
namespace {

using utilities::OfficeFacts;

// The commands that an option goes with.
enum Commands : unsigned {
  OneOfficeCommand = 1,  // OFFICE CURRENCY
  AllCommand = 2,        // all CURRENCY
  WatchCommand = 4,      // watch CURRENCY
  HistoryCommand = 8,    // history CURRENCY
};

struct OptionRule {
  std::string_view Name;
  std::string_view Value;  // what its value is, for "needs ..."; empty: it takes none
  unsigned With;
  std::string_view OnlyWith;  // the usage error when it is given to another command
};

constexpr OptionRule kOptions[] = {
    {"--json", "", OneOfficeCommand | AllCommand | WatchCommand | HistoryCommand,
     "goes only with reading an office, all, watch and history"},
    {"--record", "", OneOfficeCommand | AllCommand, "goes only with reading an office or all"},
    {"--amount", "an amount", OneOfficeCommand | AllCommand | WatchCommand,
     "goes only with reading an office, all and watch"},
    {"--url", "an address", OneOfficeCommand, "reads one office"},
    {"--office", "an office", WatchCommand | HistoryCommand, "goes only with watch and history"},
    {"--every", "a duration", WatchCommand, "goes only with watch"},
    {"--buy-above", "a rate", WatchCommand, "goes only with watch"},
    {"--sell-below", "a rate", WatchCommand, "goes only with watch"},
    {"--notify", "", WatchCommand, "goes only with watch"},
    {"--repeat", "", WatchCommand, "goes only with watch"},
    {"--summary", "", HistoryCommand, "goes only with history"},
    {"--since", "a duration or a date", HistoryCommand, "goes only with history"},
    {"--csv", "", HistoryCommand, "goes only with history"},
    {"--plot", "a file name", HistoryCommand, "goes only with history"},
};

const OptionRule* RuleOf(std::string_view name) {
  for (const OptionRule& r : kOptions)
    if (r.Name == name) return &r;
  return nullptr;
}

// Why `url` cannot be read, or none: only http and https addresses that parse.
std::optional<std::string> BadUrl(const std::string& url) {
  if (!base::StartsWithIgnoringAsciiCase(url, "http://") &&
      !base::StartsWithIgnoringAsciiCase(url, "https://"))
    return "--url " + fetching_data::QuoteUrl(url) + " is not an http:// or https:// address";
  const base::Result<void> parsed = fetching_data::CheckUrl(url);
  if (!parsed.Ok()) return "--url: " + parsed.Error->Text;
  return std::nullopt;
}

// A rate as a person writes it: a decimal number above zero, with a point or a comma.
std::optional<Decimal> RateOf(std::string_view text) {
  const std::optional<Decimal> rate = DecimalOf(text);
  if (!rate || rate->Digits == 0) return std::nullopt;
  return rate;
}

// The most an amount may be, so that it times any rate stays exact: below a billion, with up
// to four decimals.
constexpr size_t kAmountWholeDigits = 9;
constexpr int kAmountDecimals = 4;

// An amount as --amount takes it: a number above zero, then nothing, the currency read (when
// only one is) or PLN, in any letter case, with or without a blank between.
std::optional<Amount> AmountOf(std::string_view text, const std::vector<std::string>& currencies) {
  size_t end = 0;
  while (end < text.size() &&
         ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == ','))
    ++end;
  std::string unit = base::AsciiUppered(std::string(text.substr(end)));
  if (!unit.empty() && unit.front() == ' ') unit.erase(0, 1);
  Amount a;
  if (unit == "PLN")
    a.Zloty = true;
  else if (!unit.empty() && !(currencies.size() == 1 && unit == currencies[0]))
    return std::nullopt;
  const std::optional<Decimal> value = DecimalOf(text.substr(0, end));
  if (!value || value->Digits == 0 || value->Scale > kAmountDecimals) return std::nullopt;
  const std::string whole = TextOf(*value, 0);
  if (whole.substr(0, whole.find('.')).size() > kAmountWholeDigits) return std::nullopt;
  a.Value = *value;
  return a;
}

// The currencies of a command line's word: codes with commas between them, in capitals, each
// once; none when a code is empty.
std::optional<std::vector<std::string>> CurrenciesOf(std::string_view word) {
  std::vector<std::string> codes;
  for (;;) {
    const size_t comma = word.find(',');
    const std::string code = base::AsciiUppered(std::string(word.substr(0, comma)));
    if (code.empty()) return std::nullopt;
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    if (comma == std::string_view::npos) return codes;
    word.remove_prefix(comma + 1);
  }
}

// The office with this key in any letter case, as currencies are read.
const OfficeFacts* OfficeNamed(std::string_view key) {
  for (const OfficeFacts& o : utilities::kOffices)
    if (base::EqualsIgnoringAsciiCase(o.Key, key)) return &o;
  return nullptr;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() > end.size() &&
         base::StartsWithIgnoringAsciiCase(text.substr(text.size() - end.size()), end);
}

// "a, b or c".
std::string Listed(const std::vector<std::string>& words, std::string_view last) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0 && i + 1 == words.size())
      text.append(" ").append(last).append(" ");
    else if (i > 0)
      text.append(", ");
    text.append(words[i]);
  }
  return text;
}

std::vector<std::string> OfficeKeys(bool onlyPer100 = false) {
  std::vector<std::string> keys;
  for (const OfficeFacts& o : utilities::kOffices)
    if (!onlyPer100 || o.QuotedPer100) keys.emplace_back(o.Key);
  return keys;
}

base::Failure Usage(std::string text) {
  return base::NewFailure(std::move(text));
}

}  // namespace

base::Result<Command> ParseCommandLine(std::span<const std::string> args, Clock::time_point now) {
  Command c;
  bool help = false, version = false;
  std::vector<std::string> positional;
  std::vector<std::pair<const OptionRule*, std::string>> given;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      help = true;
    } else if (options && (arg == "--version" || arg == "-V")) {
      version = true;
    } else if (options && arg.size() > 1 && arg.front() == '-') {
      // --name=value, as well as --name value.
      const size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
      const std::string name = arg.substr(0, equals);
      const OptionRule* rule = RuleOf(name);
      if (!rule) return {{}, Usage("unknown option " + name)};
      std::string value;
      if (rule->Value.empty()) {
        if (equals != std::string::npos) return {{}, Usage(name + " takes no value")};
      } else if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else {
        if (i + 1 == args.size()) return {{}, Usage(name + " needs " + std::string(rule->Value))};
        value = args[++i];
      }
      const bool again =
          std::any_of(given.begin(), given.end(), [&](const auto& g) { return g.first == rule; });
      if (again && rule->Name != "--office") return {{}, Usage(name + " is given twice")};
      given.emplace_back(rule, std::move(value));
    } else {
      positional.push_back(arg);
    }
  }
  if (help) {
    c.Kind = CommandKind::Help;
    return {std::move(c), std::nullopt};
  }
  if (version) {
    c.Kind = CommandKind::Version;
    return {std::move(c), std::nullopt};
  }

  // The command, from its first word.
  const std::string first = positional.empty() ? "" : positional[0];
  unsigned command = OneOfficeCommand;
  if (first == "record") {
    if (positional.size() != 1 || !given.empty())
      return {{}, Usage("record takes no currency and no option: it reads RAVO_RECORD")};
    c.Kind = CommandKind::Record;
    c.AllOffices = true;
    for (const OfficeFacts& o : utilities::kOffices) c.Offices.push_back(&o);
    return {std::move(c), std::nullopt};
  }
  if (first == "watch" || first == "history") {
    if (positional.size() != 2) return {{}, Usage(first + " expects a currency")};
    c.Kind = first == "watch" ? CommandKind::Watch : CommandKind::History;
    command = first == "watch" ? WatchCommand : HistoryCommand;
  } else {
    if (positional.size() != 2) return {{}, Usage("expected an office and a currency")};
    if (first == "all") {
      command = AllCommand;
    } else {
      const OfficeFacts* office = OfficeNamed(first);
      if (!office) return {{}, Usage("unknown office " + first)};
      c.Offices.push_back(office);
    }
  }
  // Currency codes are written in capitals; the readers compare them as they are given.
  std::optional<std::vector<std::string>> currencies = CurrenciesOf(positional[1]);
  if (!currencies) return {{}, Usage("\"" + positional[1] + "\" is no currency code such as EUR")};
  if (command == HistoryCommand && currencies->size() > 1)
    return {{}, Usage("history shows one currency at a time")};
  c.Currencies = std::move(*currencies);

  std::vector<const OfficeFacts*> named;
  int formats = 0;
  for (const auto& [rule, value] : given) {
    if (!(rule->With & command)) {
      if (rule->Name == "--url" && command == AllCommand)
        return {{}, Usage("--url reads one office, not all")};
      return {{}, Usage(std::string(rule->Name) + " " + std::string(rule->OnlyWith))};
    }
    if (rule->Name == "--json") {
      c.Json = true;
      ++formats;
    } else if (rule->Name == "--record") {
      c.Record = true;
    } else if (rule->Name == "--amount") {
      c.Exchanged = AmountOf(value, c.Currencies);
      if (!c.Exchanged)
        return {{},
                Usage("--amount " + value + " is not an amount such as 500, or 2000PLN in zloty")};
    } else if (rule->Name == "--notify") {
      c.Notify = true;
    } else if (rule->Name == "--repeat") {
      c.Repeat = true;
    } else if (rule->Name == "--summary") {
      c.Format = HistoryFormat::Summary;
      ++formats;
    } else if (rule->Name == "--url") {
      if (const std::optional<std::string> why = BadUrl(value)) return {{}, Usage(*why)};
      c.Url = value;
    } else if (rule->Name == "--office") {
      const OfficeFacts* office = OfficeNamed(value);
      if (!office) return {{}, Usage("unknown office " + value)};
      named.push_back(office);
    } else if (rule->Name == "--every") {
      const std::optional<std::chrono::milliseconds> every = ParseDuration(value);
      if (!every && IsTooLongDuration(value))
        return {{}, Usage("--every " + value + " is too long: at most ten years")};
      if (!every)
        return {{}, Usage("--every " + value + " is not a duration such as 90s, 5m or 1h")};
      c.Every = *every;
    } else if (rule->Name == "--buy-above" || rule->Name == "--sell-below") {
      const std::optional<Decimal> rate = RateOf(value);
      if (!rate)
        return {{},
                Usage(std::string(rule->Name) + " " + value +
                      " is not a rate such as 4.25: a number above zero")};
      (rule->Name == "--buy-above" ? c.BuyAbove : c.SellBelow) = rate;
    } else if (rule->Name == "--since") {
      c.Since = ParseSince(value, now);
      if (!c.Since)
        return {{},
                Usage("--since " + value +
                      " is neither a duration such as 7d or 12h nor a date such as "
                      "2026-01-05")};
    } else if (rule->Name == "--csv") {
      c.Format = HistoryFormat::Csv;
      ++formats;
    } else if (rule->Name == "--plot") {
      if (!EndsWithIgnoringCase(value, ".png") && !EndsWithIgnoringCase(value, ".svg"))
        return {{}, Usage("--plot " + value + ": the file name must end in .png or .svg")};
      c.Format = HistoryFormat::Plot;
      c.PlotFile = value;
      ++formats;
    }
  }
  if (formats > 1) return {{}, Usage("choose one of --json, --csv, --plot and --summary")};
  if (c.Repeat && !c.BuyAbove && !c.SellBelow)
    return {{}, Usage("--repeat goes with --buy-above or --sell-below")};
  if (c.Notify && !c.BuyAbove && !c.SellBelow)
    return {{}, Usage("--notify goes with --buy-above or --sell-below")};
  if (c.Json && command == HistoryCommand) c.Format = HistoryFormat::Json;

  if (command == AllCommand ||
      ((command & (WatchCommand | HistoryCommand)) != 0 && named.empty())) {
    c.AllOffices = true;
    for (const OfficeFacts& o : utilities::kOffices) c.Offices.push_back(&o);
  } else if (!named.empty()) {
    // In the table's order, each office once.
    for (const OfficeFacts& o : utilities::kOffices)
      if (std::find(named.begin(), named.end(), &o) != named.end()) c.Offices.push_back(&o);
  }
  return {std::move(c), std::nullopt};
}

std::string UsageText() {
  return "usage: ravo-rates [--json] [--record] [--amount AMOUNT] OFFICE CURRENCIES [--url URL]\n"
         "       ravo-rates [--json] [--record] [--amount AMOUNT] all CURRENCIES\n"
         "       ravo-rates watch CURRENCIES [--office OFFICE]... [--every DURATION]\n"
         "                  [--buy-above RATE] [--sell-below RATE] [--repeat] [--notify]\n"
         "                  [--amount AMOUNT] [--json]\n"
         "       ravo-rates history CURRENCY [--office OFFICE]... [--since WHEN]\n"
         "                  [--summary | --json | --csv | --plot FILE.png | --plot FILE.svg]\n"
         "       ravo-rates record\n"
         "       ravo-rates -h | --help | -V | --version\n";
}

std::string HelpText() {
  std::vector<std::string> currencies, settings;
  for (const utilities::CurrencyFacts& c : utilities::kCurrencies) currencies.emplace_back(c.Code);
  for (const OfficeFacts& o : utilities::kOffices) settings.emplace_back(o.HostSetting);
  const std::vector<std::string> per100 = OfficeKeys(true);
  std::string quotation =
      "The rates are written in zloty per unit with every decimal the quotation has and at\n"
      "least three, with the office's own quotation after them";
  if (!per100.empty())
    quotation += " (" + Listed(per100, "and") + (per100.size() == 1 ? " quotes" : " quote") +
                 " per 100 units)";
  return UsageText() + "\n" +
         "Reads the buy and sell rates of a currency from the exchange offices' rate pages, the\n"
         "way Ravo does; watches them and keeps their history.\n"
         "\n"
         "  OFFICE             " +
         Listed(OfficeKeys(), "or") +
         "; all reads every office at the same time\n"
         "  CURRENCIES         a currency code, e.g. " +
         Listed(currencies, "or") +
         ", in any letter case, or several\n"
         "                     with commas between them (EUR,USD): each page is read once\n"
         "  --url URL          read this http or https address instead of the office's own\n"
         "                     (one office only)\n"
         "  --json             write JSON: one object per office, an array for all, one line\n"
         "                     per office for watch\n"
         "  --record           keep the readings in the history, as watch does\n"
         "  --amount AMOUNT    what AMOUNT units (500) come to in zloty at each office, or\n"
         "                     how many units AMOUNT zloty (2000PLN) buy, exactly\n"
         "  -h, --help         show this help\n"
         "  -V, --version      show the version\n"
         "\n"
         "watch reads the offices now and then every DURATION, writes a line with the time for\n"
         "each office whose rates changed, and keeps every reading in the history:\n"
         "  --office OFFICE    read this office (may be given again); without it every office\n"
         "  --every DURATION   how often, such as 90s, 5m or 1h: 5m by default, at least 60s\n"
         "                     unless every office read is on this machine\n"
         "  --buy-above RATE   end with status 0 once an office buys above RATE per unit\n"
         "  --sell-below RATE  end with status 0 once an office sells below RATE per unit\n"
         "  --repeat           go on instead, and tell each new crossing of the threshold\n"
         "  --notify           tell it on the desktop too (a notification)\n"
         "\n"
         "history writes the readings kept in $XDG_DATA_HOME/ravo/history.sqlite3\n"
         "(~/.local/share/ravo/history.sqlite3), oldest first:\n"
         "  --office OFFICE    this office (may be given again); without it every office\n"
         "  --since WHEN       from a duration ago (7d, 12h), a date (2026-01-05) or a time\n"
         "                     (2026-01-05T14:00, 2026-01-05T13:00:00Z) on; without it\n"
         "                     everything kept\n"
         "  --csv              write CSV\n"
         "  --plot FILE        draw buy and sell per unit over time into FILE.png or FILE.svg\n"
         "  --summary          per office the latest rates and their age, the change since\n"
         "                     WHEN, the lowest and highest, the spread and the best now\n"
         "\n"
         "record keeps one reading of every office for the currencies of\n"
         "RAVO_RECORD_CURRENCIES (the settings file; every currency without it), as the\n"
         "package's timer does: systemctl --user enable --now ravo-rates-record.timer\n"
         "\n" +
         quotation +
         ".\n"
         "A rate is a positive plain decimal of at most " +
         std::to_string(kMaxWholeDigits) + " digits before the point or comma\n" + "and " +
         std::to_string(kMaxFractionDigits) +
         " after it: anything else a page quotes (0.00, -4.25, 4.25e2) is shown as\n"
         "quoted with - per unit, and a page that came with an HTTP error status says so;\n"
         "neither is ever best or meets a threshold.\n"
         "With several offices a * marks the best buy (the highest: where to sell the\n"
         "currency) and the best sell (the lowest: where to buy it). Colours only on a\n"
         "terminal, and not when NO_COLOR is set.\n"
         "\n"
         "The offices' hosts are read from " +
         Listed(settings, "and") +
         "\n"
         "(a host name or address with an optional :port), as for Ravo, then from the settings\n"
         "file $XDG_CONFIG_HOME/ravo/offices.conf (~/.config/ravo/offices.conf): NAME=VALUE\n"
         "lines with the same names. The environment wins. RAVO_CA_FILE, in either place, names\n"
         "a PEM file of certificate authorities to trust besides the system's; without it\n"
         "SSL_CERT_FILE does.\n"
         "\n"
         "Exit status: 0 when every office answered with rates, or when a watch's threshold was\n"
         "met; 1 when any failed or gave no rate, or the output or the history could not be\n"
         "written; 2 for a usage or settings error; 130 or 143 for a watch ended by Ctrl+C or\n"
         "SIGTERM.\n";
}

}  // namespace ravo::rates
