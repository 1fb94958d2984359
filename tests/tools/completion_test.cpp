// The bash completion of ravo-rates, sourced into a real bash: what it offers at each word, and
// that its offices and currencies are the program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "devkit/process.h"
#include "rate_rule.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/languages.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/offices.h"

namespace ravo::testing {
namespace {

// The words that the completion offers for the command line `words`, the last one being the
// word under the cursor, one per line.
std::string Offers(const std::vector<std::string>& words) {
  const std::string dir = devkit::MakeTempDir("ravo-completion-");
  // The words go to bash as its arguments, never as script text.
  std::vector<std::string> argv{"bash",
                                "--norc",
                                "--noprofile",
                                "-c",
                                "source \"$0\" || exit 9\n"
                                "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1))\n"
                                "_ravo_rates\n"
                                "printf '%s\\n' \"${COMPREPLY[@]}\"",
                                RAVO_COMPLETION};
  argv.insert(argv.end(), words.begin(), words.end());
  const int status = devkit::RunCommand(argv, dir + "/out");
  std::string out = devkit::ReadFile(dir + "/out");
  devkit::RemoveTree(dir);
  return status == 0 ? out : "status " + std::to_string(status) + ": " + out;
}

// The words that start with `prefix`, one per line; a lone line end for none.
std::string Starting(const std::vector<std::string>& words, const std::string& prefix = "") {
  std::string lines;
  for (const std::string& w : words)
    if (w.starts_with(prefix)) lines += w + "\n";
  return lines.empty() ? "\n" : lines;
}

std::vector<std::string> Offices() {
  std::vector<std::string> keys;
  for (const utilities::OfficeFacts& o : utilities::kOffices) keys.emplace_back(o.Key);
  return keys;
}

std::vector<std::string> Currencies() {
  std::vector<std::string> codes;
  for (const utilities::CurrencyFacts& c : utilities::kCurrencies) codes.emplace_back(c.Code);
  return codes;
}

TEST(Completion, OffersCommandsOfficesCurrenciesAndEachCommandsOptions) {
  const std::string office = Offices().front();
  const std::string currency = Currencies().front();
  std::vector<std::string> first = Offices();
  first.insert(first.end(), {"all", "watch", "history", "record"});
  const struct {
    std::vector<std::string> Words;
    std::string Offers;
  } cases[] = {
      {{"ravo-rates", ""}, Starting(first)},
      {{"ravo-rates", "w"}, Starting(first, "w")},
      {{"ravo-rates", "--json", office.substr(0, 1)}, Starting(first, office.substr(0, 1))},
      {{"ravo-rates", office, ""}, Starting(Currencies())},
      {{"ravo-rates", "watch", ""}, Starting(Currencies())},
      // Any letter case is read as capitals.
      {{"ravo-rates", "history", "--since", "7d", currency.substr(0, 1)},
       Starting(Currencies(), currency.substr(0, 1))},
      {{"ravo-rates", "all", "--json", base::AsciiLowered(currency.substr(0, 2))},
       Starting(Currencies(), currency.substr(0, 2))},
      {{"ravo-rates", "--url", "http://x/", office, currency.substr(0, 1)},
       Starting(Currencies(), currency.substr(0, 1))},
      {{"ravo-rates", office, currency, ""}, "\n"},
      {{"ravo-rates", "watch", "--every", "5m", currency, ""}, "\n"},
      {{"ravo-rates", "watch", currency, "--office", ""}, Starting(Offices())},
      {{"ravo-rates", "watch", currency, "--every", ""}, "60s\n5m\n15m\n1h\n"},
      {{"ravo-rates", "history", currency, "--since", ""}, "1d\n7d\n30d\n365d\n"},
      {{"ravo-rates", "watch", currency, "--sell-below", ""}, "\n"},
      {{"ravo-rates", office, currency, "--url", ""}, "\n"},
      {{"ravo-rates", "--"}, "--json\n--record\n--amount\n--url\n--help\n--version\n--\n"},
      {{"ravo-rates", "all", "--"}, "--json\n--record\n--amount\n--help\n--version\n--\n"},
      {{"ravo-rates", "watch", currency, "--"},
       "--office\n--every\n--buy-above\n--sell-below\n--repeat\n--notify\n--amount\n--json\n"
       "--help\n--version\n--\n"},
      {{"ravo-rates", "history", currency, "--"},
       "--office\n--since\n--summary\n--json\n--csv\n--plot\n--help\n--version\n--\n"},
      {{"ravo-rates", "--j"}, "--json\n"},
      {{"ravo-rates", office, "-"},
       "--json\n--record\n--amount\n--url\n--help\n--version\n-h\n-V\n--\n"},
      {{"ravo-rates", "--", "-"}, "\n"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& w : c.Words) line += "[" + w + "] ";
    SCOPED_TRACE(line);
    EXPECT_EQ(Offers(c.Words), c.Offers);
  }
}

TEST(Completion, OffersFoldersAndChartFilesAfterPlotAndRegistersForTheCommand) {
  const std::string dir = devkit::MakeTempDir("ravo-completion-");
  for (const char* name : {"a.png", "b.txt", "c.SVG", "d.svg.txt"})
    devkit::WriteFile(dir + "/" + name, "");
  std::filesystem::create_directory(dir + "/e");
  std::string offers = Offers({"ravo-rates", "history", "EUR", "--plot", dir + "/"});
  std::vector<std::string> lines;
  for (size_t at = 0; at < offers.size(); at = offers.find('\n', at) + 1)
    lines.push_back(offers.substr(at, offers.find('\n', at) - at));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{dir + "/a.png", dir + "/c.SVG", dir + "/e"}));

  devkit::RunCommand({"bash", "--norc", "--noprofile", "-c",
                      "source \"$0\" && complete -p ravo-rates", RAVO_COMPLETION},
                     dir + "/out");
  EXPECT_EQ(devkit::ReadFile(dir + "/out"), "complete -F _ravo_rates ravo-rates\n");
  devkit::RemoveTree(dir);
}

// The manual page names the offices of the table, in its order, with their names and how they
// quote, their host settings, and only currencies of the table as examples.
TEST(ManPage, ListsTheTablesOfficesSettingsAndCurrencies) {
  const std::string page = devkit::ReadFile(RAVO_MAN_PAGE);
  // What counts as a rate, with the rule's own bounds (rate_rule.h).
  EXPECT_NE(
      page.find("positive plain decimal number: 1 to " + std::to_string(rates::kMaxWholeDigits) +
                "\ndigits, then optionally a decimal point or comma and 1 to " +
                std::to_string(rates::kMaxFractionDigits) + " digits"),
      std::string::npos);
  std::vector<std::string> lines;
  for (size_t at = 0; at < page.size(); at = page.find('\n', at) + 1)
    lines.push_back(page.substr(at, page.find('\n', at) - at));

  // ".SH OFFICES", then for each office ".TP", ".B key", "Name[; quotes its rates per 100 units]."
  const auto section = std::find(lines.begin(), lines.end(), ".SH OFFICES");
  ASSERT_NE(section, lines.end());
  auto line = section + 1;
  for (const utilities::OfficeFacts& o : utilities::kOffices) {
    SCOPED_TRACE(o.Key);
    ASSERT_LT(line + 2, lines.end());
    EXPECT_EQ(*line, ".TP");
    EXPECT_EQ(line[1], ".B " + std::string(o.Key));
    const std::string& about = line[2];
    const std::string name = about.substr(0, about.find_first_of(";."));
    const utilities::OfficeButton* button = utilities::OfficeButtonOf(o.Key);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->Label.starts_with(name)) << about;
    EXPECT_EQ(about.find("quotes its rates per 100 units") != std::string::npos, o.QuotedPer100)
        << about;
    line += 3;
  }
  EXPECT_TRUE(line->starts_with(".SH")) << "no other office: " << *line;

  std::string settings = ".BR ";
  for (const utilities::OfficeFacts& o : utilities::kOffices)
    settings += std::string(o.HostSetting) + (&o == &utilities::kOffices.back() ? "" : " \", \" ");
  EXPECT_NE(std::find(lines.begin(), lines.end(), settings), lines.end()) << settings;

  // "a currency code such as .BR EUR , .B USD or .BR GBP ,"
  const auto such = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.ends_with("is a currency code such as");
  });
  ASSERT_NE(such, lines.end());
  std::vector<std::string> named;
  for (auto l = such + 1; l != lines.end() && (l->starts_with(".B") || *l == "or"); ++l) {
    if (*l == "or") continue;
    const size_t start = l->find(' ') + 1;
    named.push_back(l->substr(start, l->find(' ', start) - start));
  }
  std::vector<std::string> codes;
  for (const utilities::CurrencyFacts& c : utilities::kCurrencies) codes.emplace_back(c.Code);
  EXPECT_EQ(named, codes);
}

// The pages in the window's other languages name the table's offices too, in its order, and in
// parentheses the one that quotes per 100 units.
TEST(ManPage, TheTranslatedPagesNameTheTablesOffices) {
  for (const utilities::LanguageFacts& l : utilities::kLanguages) {
    if (l.Code == "EN") continue;
    std::string path = RAVO_MAN_PAGE;
    path.insert(path.size() - 1, base::AsciiLowered(std::string(l.Code)) + ".");
    SCOPED_TRACE(path);
    const std::string page = devkit::ReadFile(path);
    ASSERT_FALSE(page.empty());
    // ".I OFFICE", a line of words, then ".BR tadek ,", ".B kwadrat", "lub", ".BR supersam ;",
    // and ".B all".
    std::vector<std::string> named;
    size_t at = page.find("\n.I OFFICE\n");
    ASSERT_NE(at, std::string::npos);
    for (at = page.find('\n', at + 1) + 1; at < page.size(); at = page.find('\n', at) + 1) {
      const std::string line = page.substr(at, page.find('\n', at) - at);
      if (line == ".B all") break;
      if (!line.starts_with(".B")) continue;
      const size_t start = line.find(' ') + 1;
      named.push_back(line.substr(start, line.find(' ', start) - start));
    }
    std::vector<std::string> keys;
    for (const utilities::OfficeFacts& o : utilities::kOffices) {
      const std::string& key = keys.emplace_back(o.Key);
      EXPECT_EQ(page.find("(" + key + ")") != std::string::npos, o.QuotedPer100) << key;
    }
    EXPECT_EQ(named, keys);
  }
}

}  // namespace
}  // namespace ravo::testing
