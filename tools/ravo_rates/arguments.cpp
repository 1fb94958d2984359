/*
 * Turns the words of a command line into one Command, or into a usage error at the first thing
 * wrong, and writes the usage and help texts. Parsing takes two passes, because options may stand
 * before the command they go with: the first splits the words into positional ones and options
 * with their values; the second, once the first positional word has named the command, checks the
 * options against it and fills the record. One table of options drives both passes. The help takes
 * its lists from the office and currency tables and is wrapped by display width, as translations
 * differ in length.
 */
#include "arguments.h"

#include <algorithm>
#include <string_view>

#include "base/ascii.h"
#include "rate_rule.h"
#include "ravo/fetching_data/http_client.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/offices.h"
#include "text_columns.h"
#include "translate.h"

namespace ravo::rates {
namespace {

using utilities::OfficeFacts;

// The commands that an option goes with.
enum Commands : unsigned {
  // Single bits, so that a rule's With can hold several and one & tests membership. A further
  // command takes the next power of two, 16.
  OneOfficeCommand = 1,  // OFFICE CURRENCY
  AllCommand = 2,        // all CURRENCY
  WatchCommand = 4,      // watch CURRENCY
  HistoryCommand = 8,    // history CURRENCY
};

// One row of kOptions. Value and OnlyWith hold untranslated text marked with TrLater;
// ParseCommandLine passes them through Tr when it writes an error. Value must be an empty string,
// not null, for an option without a value, since its first character is read.
struct OptionRule {
  std::string_view Name;
  const char* Value;  // what its value is, for "needs ..."; empty: it takes none
  // Commands bits joined with |, tested against the one command found.
  unsigned With;
  const char* OnlyWith;  // the usage error when it is given to another command
};

// A new option needs a row here and a branch in the second pass of ParseCommandLine: with the row
// alone it would be accepted and have no effect. The help and version options and "--" are handled
// before the lookup, so they have no row.
constexpr OptionRule kOptions[] = {
    {"--json", "", OneOfficeCommand | AllCommand | WatchCommand | HistoryCommand,
     TrLater("{option} goes only with reading an office, all, watch and history")},
    {"--record", "", OneOfficeCommand | AllCommand,
     TrLater("{option} goes only with reading an office or all")},
    {"--amount", TrLater("an amount"), OneOfficeCommand | AllCommand | WatchCommand,
     TrLater("{option} goes only with reading an office, all and watch")},
    {"--url", TrLater("an address"), OneOfficeCommand, TrLater("{option} reads one office")},
    {"--office", TrLater("an office"), WatchCommand | HistoryCommand,
     TrLater("{option} goes only with watch and history")},
    {"--every", TrLater("a duration"), WatchCommand, TrLater("{option} goes only with watch")},
    {"--buy-above", TrLater("a rate"), WatchCommand, TrLater("{option} goes only with watch")},
    {"--sell-below", TrLater("a rate"), WatchCommand, TrLater("{option} goes only with watch")},
    {"--notify", "", WatchCommand, TrLater("{option} goes only with watch")},
    {"--repeat", "", WatchCommand, TrLater("{option} goes only with watch")},
    {"--summary", "", HistoryCommand, TrLater("{option} goes only with history")},
    {"--since", TrLater("a duration or a date"), HistoryCommand,
     TrLater("{option} goes only with history")},
    {"--csv", "", HistoryCommand, TrLater("{option} goes only with history")},
    {"--plot", TrLater("a file name"), HistoryCommand, TrLater("{option} goes only with history")},
};

// The match is exact: letter case counts and no short forms are taken. The result points into
// kOptions, so two equal pointers mean the same option, which is how a repeated one is noticed.
const OptionRule* RuleOf(std::string_view name) {
  for (const OptionRule& r : kOptions)
    if (r.Name == name) return &r;
  return nullptr;
}

// Why `url` cannot be read, or none: only http and https addresses that parse.
std::optional<std::string> BadUrl(const std::string& url) {
  if (!base::StartsWithIgnoringAsciiCase(url, "http://") &&
      !base::StartsWithIgnoringAsciiCase(url, "https://"))
    return Tr("--url {url} is not an http:// or https:// address",
              {{"url", fetching_data::QuoteUrl(url)}});
  // What has the right scheme may still not parse; CheckUrl's own reason is then passed on.
  const base::Result<void> parsed = fetching_data::CheckUrl(url);
  if (!parsed.Ok()) return "--url: " + parsed.Error->Text;
  return std::nullopt;
}

// A rate as a person writes it: a decimal number above zero, with a point or a comma.
std::optional<Decimal> RateOf(std::string_view text) {
  const std::optional<Decimal> rate = DecimalOf(text);
  // Digits is 0 for zero at whatever scale, so 0 and 0.00 both give none.
  if (!rate || rate->Digits == 0) return std::nullopt;
  return rate;
}

// The most an amount may be, so that it times any rate stays exact: below a billion, with up
// to four decimals.
constexpr size_t kAmountWholeDigits = 9;
// With nine digits before the point this allows thirteen in all, up to 999999999.9999.
constexpr int kAmountDecimals = 4;

// An amount as --amount takes it: a number above zero, then nothing, the currency read (when
// only one is) or PLN, in any letter case, with or without a blank between.
std::optional<Amount> AmountOf(std::string_view text, const std::vector<std::string>& currencies) {
  // The number ends at the first character that is no digit, point or comma: "2000PLN" splits at
  // 4, "500 eur" at 3, leaving " eur" as the unit. Whether the front part is a well-formed number
  // is left to DecimalOf below.
  size_t end = 0;
  while (end < text.size() &&
         ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == ','))
    ++end;
  std::string unit = base::AsciiUppered(std::string(text.substr(end)));
  // One blank is dropped, no more: "500  EUR" with two keeps one, and " EUR" then matches nothing.
  if (!unit.empty() && unit.front() == ' ') unit.erase(0, 1);
  Amount a;
  // PLN is tested before the currency read, so it means złoty whichever currencies were asked for.
  // With several currencies no other unit is accepted, since an amount in EUR would not fit the
  // USD rates; a bare number then counts as units of each.
  if (unit == "PLN")
    a.Zloty = true;
  else if (!unit.empty() && !(currencies.size() == 1 && unit == currencies[0]))
    return std::nullopt;
  const std::optional<Decimal> value = DecimalOf(text.substr(0, end));
  if (!value || value->Digits == 0 || value->Scale > kAmountDecimals) return std::nullopt;
  // The whole digits are counted in the text, because Digits also holds the decimals. 999999999.5
  // leaves "999999999", nine characters, and passes; 1234567890 leaves ten and is refused. Without
  // a point, find gives npos and substr keeps the whole text.
  const std::string whole = TextOf(*value, 0);
  if (whole.substr(0, whole.find('.')).size() > kAmountWholeDigits) return std::nullopt;
  a.Value = *value;
  return a;
}

// The office with this key in any letter case, as currencies are read.
const OfficeFacts* OfficeNamed(std::string_view key) {
  // The result points into the office table itself. ParseCommandLine relies on that: it compares
  // these addresses to drop repeated offices and to put them in order.
  for (const OfficeFacts& o : utilities::kOffices)
    if (base::EqualsIgnoringAsciiCase(o.Key, key)) return &o;
  return nullptr;
}

// The text must be longer than the ending, so ".png" alone, a name with nothing before it, does
// not count, while "a.PNG" does. As the tail cut off has the ending's length, a match at its start
// is a match of the whole.
bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() > end.size() &&
         base::StartsWithIgnoringAsciiCase(text.substr(text.size() - end.size()), end);
}

// "a, b or c".
std::string Listed(const std::vector<std::string>& words, std::string_view last) {
  // The last word is joined by `last`, the ones between by commas. Three words at i = 1 get ", "
  // and at i = 2 " or "; two words get just " or ", one stands alone, and none gives an empty
  // text.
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

// Keys in the table's order; with `onlyPer100`, just those of offices whose quotations are for 100
// units.
std::vector<std::string> OfficeKeys(bool onlyPer100 = false) {
  std::vector<std::string> keys;
  for (const OfficeFacts& o : utilities::kOffices)
    if (!onlyPer100 || o.QuotedPer100) keys.emplace_back(o.Key);
  return keys;
}

// The help's lines are at most this wide, in every language; an option's description starts
// in the column after its name's.
constexpr size_t kHelpWidth = 88;
// These columns are two blanks and the name padded to 19, which leaves 67 of the 88 for the
// description.
constexpr size_t kDescriptionColumn = 21;

// `text` wrapped at its blanks into lines of at most kHelpWidth characters, the first starting
// with `first`, the others with `indent` blanks; a word longer than a line stands alone.
void AppendWrapped(std::string& out, std::string_view text, std::string_view first = "",
                   size_t indent = 0) {
  // Words gather in `line`, which goes to `out` when the next word would pass the limit, and once
  // more at the end.
  std::string line(first);
  // Kept with WidthOf and not as a byte count, since a letter such as "ł" takes several bytes but
  // one column.
  size_t width = WidthOf(first);
  // While this is true the next word is added with no blank before it and no check of the width.
  // That keeps the spacing that `first` or the indent already gives, and stops an overlong word
  // from pushing out a line with no words.
  bool empty = true;  // no word on the line yet
  while (!text.empty()) {
    const size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    // Takes the word and the blank after it. The last word has no blank, so the rest goes and the
    // loop ends.
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    // Two blanks in a row give an empty word between them; skipping it makes any run of blanks
    // count as one.
    if (word.empty()) continue;
    // The 1 is the blank before the word: at width 80 a word of 7 makes 88 and stays, a word of 8
    // starts a new line.
    if (!empty && width + 1 + WidthOf(word) > kHelpWidth) {
      out.append(line).append("\n");
      line.assign(indent, ' ');
      width = indent;
      empty = true;
    }
    if (!empty) {
      line += ' ';
      ++width;
    }
    line += word;
    width += WidthOf(word);
    empty = false;
  }
  // Runs even when `text` had no words, so `first` is still written with its line end.
  out.append(line).append("\n");
}

// "  --url URL          read this ...", the description wrapped under itself.
void AppendOption(std::string& out, std::string_view names, std::string_view description) {
  // The names are padded to end at the column used as the indent, so the wrapped lines stand under
  // the first.
  AppendWrapped(out, description, "  " + PaddedTo(std::string(names), kDescriptionColumn - 2),
                kDescriptionColumn);
}

base::Failure Usage(std::string text) {
  return base::NewFailure(std::move(text));
}

}  // namespace

// Cuts the word at its commas. "eur,USD,EUR" gives EUR and USD: a code is put in capitals before
// it is looked for among those found, and the first one sets the order. An empty piece, as in
// "EUR," or "", fails the whole list. Codes are not checked against the currency table here.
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

// The first failure is returned at once, with an empty Command beside it. Errors of the first pass
// (an unknown option, a missing value, a repeat) therefore come before --help and --version take
// effect, while errors in the positional words come after.
base::Result<Command> ParseCommandLine(std::span<const std::string> args, Clock::time_point now) {
  Command c;
  bool help = false, version = false;
  std::vector<std::string> positional;
  // The options wait here in the order given, with their table rows, until the command is known.
  std::vector<std::pair<const OptionRule*, std::string>> given;
  // Turned off by the first "--", after which a word is positional even if it begins with a dash.
  // A lone "-" is positional in either case.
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
      // Without an equals sign npos makes this the whole word. Since that sign is looked for after
      // a double dash alone, "-x=1" is looked up whole and reported whole.
      const std::string name = arg.substr(0, equals);
      const OptionRule* rule = RuleOf(name);
      if (!rule) return {{}, Usage(Tr("unknown option {option}", {{"option", name}}))};
      std::string value;
      // Even "--json=" with nothing after the sign is refused, because the sign itself is what
      // counts.
      if (*rule->Value == '\0') {
        if (equals != std::string::npos)
          return {{}, Usage(Tr("{option} takes no value", {{"option", name}}))};
      } else if (equals != std::string::npos) {
        // May be empty, as in "--amount="; the second pass judges the value.
        value = arg.substr(equals + 1);
      } else {
        // The next word is taken as the value whatever it looks like, so in "--buy-above -1" the
        // -1 reaches RateOf and gets the message about rates, not the one about unknown options.
        if (i + 1 == args.size()) {
          std::string why =
              // TRANSLATORS: {value} is what the option's value is: "--amount needs an amount".
              Tr("{option} needs {value}", {{"option", name}, {"value", Tr(rule->Value)}});
          return {{}, Usage(std::move(why))};
        }
        value = args[++i];
      }
      const bool again =
          std::any_of(given.begin(), given.end(), [&](const auto& g) { return g.first == rule; });
      // A second value would silently replace the first, so a repeat is an error even when both
      // are equal. --office is the exception, as its values are collected.
      if (again && rule->Name != "--office")
        return {{}, Usage(Tr("{option} is given twice", {{"option", name}}))};
      given.emplace_back(rule, std::move(value));
    } else {
      positional.push_back(arg);
    }
  }
  // Help and version are settled before the positional words are counted, so they need no office
  // or currency. Help wins when both are given.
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
  // Stays so unless the first word names another command. With no positional word `first` is empty
  // and the count below reports it.
  unsigned command = OneOfficeCommand;
  if (first == "record") {
    // record is complete here and skips the second pass. Its Currencies stay empty: they come from
    // the setting named in the message, not from the command line.
    if (positional.size() != 1 || !given.empty())
      return {{},
              Usage(Tr("record takes no currency and no option: it reads {setting}",
                       {{"setting", std::string(utilities::kRecordSetting)}}))};
    c.Kind = CommandKind::Record;
    c.AllOffices = true;
    for (const OfficeFacts& o : utilities::kOffices) c.Offices.push_back(&o);
    return {std::move(c), std::nullopt};
  }
  if (first == "watch" || first == "history") {
    if (positional.size() != 2)
      return {{}, Usage(Tr("{command} expects a currency", {{"command", first}}))};
    c.Kind = first == "watch" ? CommandKind::Watch : CommandKind::History;
    command = first == "watch" ? WatchCommand : HistoryCommand;
  } else {
    if (positional.size() != 2) return {{}, Usage(Tr("expected an office and a currency"))};
    // The command words are matched exactly and before the office table, so "ALL" is looked up as
    // an office. Kind stays Read both for all and for one office.
    if (first == "all") {
      command = AllCommand;
    } else {
      const OfficeFacts* office = OfficeNamed(first);
      if (!office) return {{}, Usage(Tr("unknown office {office}", {{"office", first}}))};
      c.Offices.push_back(office);
    }
  }
  // Currency codes are written in capitals; the readers compare them as they are given.
  std::optional<std::vector<std::string>> currencies = CurrenciesOf(positional[1]);
  if (!currencies)
    return {{}, Usage(Tr("\"{word}\" is no currency code such as EUR", {{"word", positional[1]}}))};
  if (command == HistoryCommand && currencies->size() > 1)
    return {{}, Usage(Tr("history shows one currency at a time"))};
  // Must be set before the options are gone through: AmountOf needs the currencies to judge a unit
  // such as the EUR in 500EUR.
  c.Currencies = std::move(*currencies);

  // The offices from --office as given, repeats included; they are put in order after the loop.
  std::vector<const OfficeFacts*> named;
  // Counts --json, --csv, --plot and --summary. More than one of them can pass the check below
  // just for history, as the other commands accept --json alone.
  int formats = 0;
  for (const auto& [rule, value] : given) {
    // For history the command is 8 and the bits of --amount are 1 + 2 + 4 = 7, so & gives 0 and
    // the rule's message is returned.
    if (!(rule->With & command)) {
      if (rule->Name == "--url" && command == AllCommand)
        return {{}, Usage(Tr("--url reads one office, not all"))};
      return {{}, Usage(Tr(rule->OnlyWith, {{"option", rule->Name}}))};
    }
    if (rule->Name == "--json") {
      // Format is not touched here; for history it follows from this flag after the loop.
      c.Json = true;
      ++formats;
    } else if (rule->Name == "--record") {
      c.Record = true;
    } else if (rule->Name == "--amount") {
      c.Exchanged = AmountOf(value, c.Currencies);
      if (!c.Exchanged)
        return {{},
                Usage(Tr("--amount {value} is not an amount such as 500, or 2000PLN in zloty",
                         {{"value", value}}))};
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
      if (!office) return {{}, Usage(Tr("unknown office {office}", {{"office", value}}))};
      named.push_back(office);
    } else if (rule->Name == "--every") {
      const std::optional<std::chrono::milliseconds> every = ParseDuration(value);
      // ParseDuration gives none both for a malformed duration and for one too long; this second
      // question just picks the message.
      if (!every && IsTooLongDuration(value))
        return {{},
                Usage(Tr("--every {value} is too long: at most ten years", {{"value", value}}))};
      if (!every)
        return {{},
                Usage(Tr("--every {value} is not a duration such as 90s, 5m or 1h",
                         {{"value", value}}))};
      // Not compared with kShortestEvery here, since that limit depends on whether the offices
      // read are on this machine.
      c.Every = *every;
    } else if (rule->Name == "--buy-above" || rule->Name == "--sell-below") {
      // Both thresholds are read alike; the option's name then picks the member that takes the
      // rate.
      const std::optional<Decimal> rate = RateOf(value);
      if (!rate)
        return {{},
                Usage(Tr("{option} {value} is not a rate such as 4.25: a number above zero",
                         {{"option", rule->Name}, {"value", value}}))};
      (rule->Name == "--buy-above" ? c.BuyAbove : c.SellBelow) = rate;
    } else if (rule->Name == "--since") {
      // `now` comes from the caller, so a relative time is counted from one fixed moment.
      c.Since = ParseSince(value, now);
      if (!c.Since)
        return {{},
                Usage(Tr("--since {value} is neither a duration such as 7d or 12h nor a date "
                         "such as 2026-01-05",
                         {{"value", value}}))};
    } else if (rule->Name == "--csv") {
      c.Format = HistoryFormat::Csv;
      ++formats;
    } else if (rule->Name == "--plot") {
      // The ending is checked now so that a wrong one is a usage error, before a chart is begun.
      // Letter case does not matter.
      if (!EndsWithIgnoringCase(value, ".png") && !EndsWithIgnoringCase(value, ".svg"))
        return {{},
                Usage(Tr("--plot {value}: the file name must end in .png or .svg",
                         {{"value", value}}))};
      c.Format = HistoryFormat::Plot;
      c.PlotFile = value;
      ++formats;
    }
  }
  // These checks concern several options together, so they wait until the loop has seen them all,
  // whatever their order.
  if (formats > 1) return {{}, Usage(Tr("choose one of --json, --csv, --plot and --summary"))};
  if (c.Repeat && !c.BuyAbove && !c.SellBelow)
    return {{},
            Usage(Tr("{option} goes with --buy-above or --sell-below", {{"option", "--repeat"}}))};
  if (c.Notify && !c.BuyAbove && !c.SellBelow)
    return {{},
            Usage(Tr("{option} goes with --buy-above or --sell-below", {{"option", "--notify"}}))};
  // Comes after the count of formats, so it cannot replace a Csv, Plot or Summary chosen by
  // another option.
  if (c.Json && command == HistoryCommand) c.Format = HistoryFormat::Json;

  // One office named as the first word is in Offices already and has no `named`, so neither branch
  // runs for it. `named` is also empty for all, which refuses --office.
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
  // The forms of the command line: the first after the word "usage:", the others under it.
  static constexpr std::string_view kForms[] = {
      "ravo-rates [--json] [--record] [--amount AMOUNT] OFFICE CURRENCIES [--url URL]",
      "ravo-rates [--json] [--record] [--amount AMOUNT] all CURRENCIES",
      "ravo-rates watch CURRENCIES [--office OFFICE]... [--every DURATION]",
      "           [--buy-above RATE] [--sell-below RATE] [--repeat] [--notify]",
      "           [--amount AMOUNT] [--json]",
      "ravo-rates history CURRENCY [--office OFFICE]... [--since WHEN]",
      "           [--summary | --json | --csv | --plot FILE.png | --plot FILE.svg]",
      "ravo-rates record",
      "ravo-rates -h | --help | -V | --version",
  };
  // The word is translated, so its width is measured: "usage: " takes seven columns, and the later
  // forms are set in by as many blanks.
  const std::string usage = std::string(Tr("usage:")) + " ";
  const std::string under(WidthOf(usage), ' ');
  std::string text;
  for (const std::string_view form : kForms)
    text.append(text.empty() ? usage : under).append(form).append("\n");
  return text;
}

// Built from top to bottom: the usage, the reading options, then a section each for watch, history
// and record, then the notes. Office keys, setting names, currency codes and digit limits are
// filled in from the tables and constants, so a new office shows up without a change to the texts.
std::string HelpText() {
  std::vector<std::string> currencies, settings;
  for (const utilities::CurrencyFacts& c : utilities::kCurrencies) currencies.emplace_back(c.Code);
  for (const OfficeFacts& o : utilities::kOffices) settings.emplace_back(o.HostSetting);
  // In the table's order; the paragraph on rates further down picks its wording by how many there
  // are.
  const std::vector<std::string> per100 = OfficeKeys(true);
  // TRANSLATORS: between the last two of a list: "tadek, kwadrat or supersam".
  const std::string orWord = Tr("or");
  // TRANSLATORS: between the last two of a list: "RAVO_KWADRAT_HOST and RAVO_SUPERSAM_HOST".
  const std::string andWord = Tr("and");

  // UsageText ends its last line itself, so this adds an empty one.
  std::string out = UsageText() + "\n";
  AppendWrapped(out,
                Tr("Reads the buy and sell rates of a currency from the exchange offices' rate "
                   "pages, the way Ravo does; watches them and keeps their history."));
  out += "\n";
  AppendOption(out, "OFFICE",
               Tr("{offices}; all reads every office at the same time",
                  {{"offices", Listed(OfficeKeys(), orWord)}}));
  AppendOption(out, "CURRENCIES",
               Tr("a currency code, e.g. {currencies}, in any letter case, or several with commas "
                  "between them (EUR,USD): each page is read once",
                  {{"currencies", Listed(currencies, orWord)}}));
  AppendOption(out, "--url URL",
               Tr("read this http or https address instead of the office's own (one office "
                  "only)"));
  AppendOption(out, "--json",
               Tr("write JSON: one object per office, an array for all, one line per office for "
                  "watch"));
  AppendOption(out, "--record", Tr("keep the readings in the history, as watch does"));
  AppendOption(out, "--amount AMOUNT",
               Tr("what AMOUNT units (500) come to in zloty at each office, or how many units "
                  "AMOUNT zloty (2000PLN) buy, exactly"));
  AppendOption(out, "-h, --help", Tr("show this help"));
  AppendOption(out, "-V, --version", Tr("show the version"));
  out += "\n";
  AppendWrapped(out,
                Tr("watch reads the offices now and then every DURATION, writes a line with the "
                   "time for each office whose rates changed, and keeps every reading in the "
                   "history:"));
  AppendOption(out, "--office OFFICE",
               Tr("read this office (may be given again); without it every office"));
  AppendOption(out, "--every DURATION",
               Tr("how often, such as 90s, 5m or 1h: 5m by default, at least 60s unless every "
                  "office read is on this machine"));
  AppendOption(out, "--buy-above RATE",
               Tr("end with status 0 once an office buys above RATE per unit"));
  AppendOption(out, "--sell-below RATE",
               Tr("end with status 0 once an office sells below RATE per unit"));
  AppendOption(out, "--repeat", Tr("go on instead, and tell each new crossing of the threshold"));
  AppendOption(out, "--notify", Tr("tell it on the desktop too (a notification)"));
  out += "\n";
  AppendWrapped(out, Tr("history writes the readings kept in $XDG_DATA_HOME/ravo/history.sqlite3 "
                        "(~/.local/share/ravo/history.sqlite3), oldest first:"));
  AppendOption(out, "--office OFFICE",
               Tr("this office (may be given again); without it every office"));
  AppendOption(out, "--since WHEN",
               Tr("from a duration ago (7d, 12h), a date (2026-01-05) or a time "
                  "(2026-01-05T14:00, 2026-01-05T13:00:00Z) on; without it everything kept"));
  AppendOption(out, "--csv", Tr("write CSV"));
  AppendOption(out, "--plot FILE",
               Tr("draw buy and sell per unit over time into FILE.png or FILE.svg"));
  AppendOption(out, "--summary",
               Tr("per office the latest rates and their age, the change since WHEN, the lowest "
                  "and highest, the spread and the best now"));
  out += "\n";
  AppendWrapped(out, Tr("record keeps one reading of every office for the currencies of "
                        "RAVO_RECORD_CURRENCIES (the settings file; every currency without it), "
                        "as the package's timer does:"));
  // Added directly, as AppendWrapped would drop the two leading blanks and could break the command
  // over two lines.
  out += "  systemctl --user enable --now ravo-rates-record.timer\n\n";
  // With no such office the sentence goes without its parenthesis, which would have nothing to
  // list. Otherwise TrN chooses the singular or plural form by the number of offices.
  AppendWrapped(out, per100.empty()
                         ? std::string(Tr("The rates are written in zloty per unit with every "
                                          "decimal the quotation has and at least three, with the "
                                          "office's own quotation after them."))
                         : TrN("The rates are written in zloty per unit with every decimal the "
                               "quotation has and at least three, with the office's own "
                               "quotation after them ({offices} quotes per 100 units).",
                               "The rates are written in zloty per unit with every decimal the "
                               "quotation has and at least three, with the office's own "
                               "quotation after them ({offices} quote per 100 units).",
                               per100.size(), {{"offices", Listed(per100, andWord)}}));
  AppendWrapped(out, Tr("A rate is a positive plain decimal of at most {whole} digits before the "
                        "point or comma and {fraction} after it: anything else a page quotes "
                        "(0.00, -4.25, 4.25e2) is shown as quoted with - per unit, and a page "
                        "that came with an HTTP error status says so; neither is ever best or "
                        "meets a threshold.",
                        {{"whole", std::to_string(kMaxWholeDigits)},
                         {"fraction", std::to_string(kMaxFractionDigits)}}));
  AppendWrapped(out, Tr("With several offices a * marks the best buy (the highest: where to sell "
                        "the currency) and the best sell (the lowest: where to buy it). Colours "
                        "only on a terminal, and not when NO_COLOR is set."));
  out += "\n";
  AppendWrapped(out, Tr("The offices' hosts are read from {settings} (a host name or address with "
                        "an optional :port), as for Ravo, then from the settings file "
                        "$XDG_CONFIG_HOME/ravo/offices.conf (~/.config/ravo/offices.conf): "
                        "NAME=VALUE lines with the same names. The environment wins. "
                        "RAVO_CA_FILE, in either place, names a PEM file of certificate "
                        "authorities to trust besides the system's; without it SSL_CERT_FILE "
                        "does.",
                        {{"settings", Listed(settings, andWord)}}));
  out += "\n";
  AppendWrapped(out, Tr("The texts are in the language that LC_ALL, LC_MESSAGES or LANG names: "
                        "English, Polish or German. The JSON, the CSV and the numbers are the "
                        "same in every language."));
  out += "\n";
  AppendWrapped(out, Tr("Exit status: 0 when every office answered with rates, or when a watch's "
                        "threshold was met; 1 when any failed or gave no rate, or the output or "
                        "the history could not be written; 2 for a usage or settings error; 130 "
                        "or 143 for a watch ended by Ctrl+C or SIGTERM."));
  return out;
}

}  // namespace ravo::rates
