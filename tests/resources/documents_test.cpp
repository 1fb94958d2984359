// The documents that name the offices, currencies and languages by hand (the help, the man page,
// the AppStream metainfo, the package description, the README and the example settings file)
// checked against the tables: a row added to a table and missing from a document fails here,
// and so does a count in the text ("three local currency exchange offices") that no longer holds.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ravo/main/command_line.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/languages.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/office_table.h"

namespace {

using namespace ravo::utilities;

std::string Slurp(const std::string& relative) {
  std::ifstream in(std::string(RAVO_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The office's name as the documents write it: its button's text before the places in brackets.
std::string OfficeName(const OfficeFacts& office) {
  const OfficeButton* button = OfficeButtonOf(office.Key);
  if (button == nullptr) return std::string(office.Key);
  const std::string label(button->Label);
  return label.substr(0, label.find(" ("));
}

const char* const kCountWords[] = {"no",    "one",   "two",  "three", "four",   "five",  "six",
                                   "seven", "eight", "nine", "ten",   "eleven", "twelve"};

std::string CountWord(size_t n) {
  return n < std::size(kCountWords) ? kCountWords[n] : std::to_string(n);
}

// Whether `word` states a count: a number word or digits.
bool IsCount(const std::string& word) {
  if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos) return true;
  for (const char* w : kCountWords)
    if (word == w) return true;
  return false;
}

// The office's short name, as lists of addresses write it: its name without "Kantor ".
std::string ShortName(const OfficeFacts& office) {
  const std::string name = OfficeName(office);
  return name.starts_with("Kantor ") ? name.substr(7) : name;
}

// Escapes `text` for a regular expression.
std::string Literal(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\/])");
  return std::regex_replace(text, special, R"(\$&)");
}

// What a document must name, as bits. kAddresses: each office's page address by its short name,
// "Kwadrat https://HOST/tabela.htm" or "Kwadrat's [page is fetched] from
// `https://HOST/tabela.htm`".
constexpr unsigned kOfficeNames = 1, kCurrencyCodes = 2, kLanguageCodes = 4, kHostSettings = 8,
                   kAddresses = 16;

// Whether `word` stands in `text` with no letter, digit or underscore right before or after it.
bool HasWord(const std::string& text, const std::string& word) {
  auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    if ((at == 0 || !wordChar(text[at - 1])) && (end == text.size() || !wordChar(text[end])))
      return true;
  }
  return false;
}

// What `text` lacks of the tables' rows that `what` names, and the counts it states wrongly.
std::vector<std::string> Behind(const std::string& text, unsigned what) {
  std::vector<std::string> behind;
  // A fact counts as a word of its own: "CS" in "CSV" is not the language.
  auto need = [&](const std::string& fact) {
    if (!HasWord(text, fact)) behind.push_back(fact);
  };
  for (const OfficeFacts& o : kOffices) {
    if (what & kOfficeNames) need(OfficeName(o));
    if (what & kHostSettings) need(std::string(o.HostSetting));
    if (what & kAddresses) {
      const std::string address = std::string(o.Scheme) + "://HOST" + std::string(o.Path);
      const std::regex listed(Literal(ShortName(o)) +
                              R"((?:'s(?: page is fetched)? from)?[\s#]+`?)" + Literal(address) +
                              R"([`,).\s])");
      if (!std::regex_search(text, listed)) behind.push_back(ShortName(o) + " " + address);
    }
  }
  if (what & kCurrencyCodes)
    for (const CurrencyFacts& c : kCurrencies) need(std::string(c.Code));
  if (what & kLanguageCodes)
    for (const LanguageFacts& l : kLanguages) need(std::string(l.Code));

  const size_t buttons = kLanguages.size() + kCurrencies.size() + kOffices.size();
  const struct {
    const char* Pattern;  // the count is its first group
    size_t Count;
  } counts[] = {
      {R"((\w+)\s+local\s+currency[- ]exchange\s+offices)", kOffices.size()},
      {R"((\w+)\s+long\s+buttons\s+are\s+the\s+offices)", kOffices.size()},
      {R"((\w+)\s+\*\*demo\s+offices)", kOffices.size()},
      {R"(between\s+the\s+(\w+)\s+buttons)", buttons},
      {R"(the\s+(\w+)\s+exchange\s+offices)", kOffices.size()},
      {R"(all\s+(\w+)\s+for\s+its\s+demo\s+offices)", kOffices.size()},
      {R"(same\s+(\w+)\s+names)", kOffices.size()},
      {R"(the\s+(\w+)\s+hosts)", kOffices.size()},
      {R"((\w+)\s+names\s+above)", kOffices.size() + 1},  // the hosts and RAVO_CA_FILE
  };
  for (const auto& c : counts) {
    const std::regex pattern(c.Pattern);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), pattern);
         m != std::sregex_iterator(); ++m) {
      const std::string word = (*m)[1].str();
      if (!IsCount(word) || word == CountWord(c.Count)) continue;
      std::string wrong = "\"";
      wrong.append(m->str()).append("\" (the tables have ").append(CountWord(c.Count));
      behind.push_back(wrong.append(")"));
    }
  }
  // The demo's mode "missing" leaves out the last currency of the table: "(no GBP row)".
  const std::string last(kCurrencies.back().Code);
  const std::regex missing(R"(no\s+(\w+)\s+row)");
  for (auto m = std::sregex_iterator(text.begin(), text.end(), missing);
       m != std::sregex_iterator(); ++m)
    if ((*m)[1].str() != last) {
      std::string wrong = "\"";
      wrong.append(m->str()).append("\" (the last currency is ").append(last);
      behind.push_back(wrong.append(")"));
    }
  return behind;
}

TEST(Documents, NameEveryOfficeCurrencyAndLanguageOfTheTables) {
  const char* help[] = {"--help"};
  const std::optional<ravo::main::CommandLineAnswer> answer = ravo::main::AnswerCommandLine(help);
  ASSERT_TRUE(answer);
  const std::string debian = Slurp("packaging/Debian.cmake");
  const size_t from = debian.find("CPACK_DEBIAN_PACKAGE_DESCRIPTION");
  ASSERT_NE(from, std::string::npos);
  const std::string description = debian.substr(from, debian.find("\")", from) - from);

  const unsigned all = kOfficeNames | kCurrencyCodes | kLanguageCodes;
  const struct {
    const char* Name;
    std::string Text;
    unsigned What;
  } documents[] = {
      {"ravo --help", answer->Out, kHostSettings},
      {"resources/ravo.1", Slurp("resources/ravo.1"), all | kHostSettings},
      {"resources/invalid.ravo.Ravo.metainfo.xml",
       Slurp("resources/invalid.ravo.Ravo.metainfo.xml"), all},
      {"the package description in packaging/Debian.cmake", description, all},
      {"resources/ravo-rates.1", Slurp("resources/ravo-rates.1"), kCurrencyCodes | kHostSettings},
      {"resources/ravo-rates.pl.1", Slurp("resources/ravo-rates.pl.1"),
       kCurrencyCodes | kHostSettings},
      {"resources/ravo-rates.de.1", Slurp("resources/ravo-rates.de.1"),
       kCurrencyCodes | kHostSettings},
      {"README.md", Slurp("README.md"), all | kHostSettings | kAddresses},
      {"resources/offices.conf.example", Slurp("resources/offices.conf.example"),
       kHostSettings | kAddresses},
  };
  for (const auto& d : documents) {
    ASSERT_GT(d.Text.size(), 100u) << d.Name << " could not be read";
    std::string missing;
    for (const std::string& fact : Behind(d.Text, d.What)) missing += "\n  " + fact;
    EXPECT_TRUE(missing.empty()) << d.Name << " is behind the tables:" << missing;
  }
}

// The check itself finds a missing row and a wrong count.
TEST(Documents, TheCheckNoticesAMissingNameAndAWrongCount) {
  const std::string name = OfficeName(kOffices.front());
  EXPECT_EQ(Behind("nothing here at all", kOfficeNames).size(), kOffices.size());
  EXPECT_EQ(Behind("nothing here at all", kAddresses).size(), kOffices.size());
  // A code inside a longer word is not named: "EURO" and "xEUR" do not name EUR.
  std::string codes;
  for (const CurrencyFacts& c : kCurrencies)
    codes += std::string(c.Code) + "O x" + std::string(c.Code) + " ";
  EXPECT_EQ(Behind(codes, kCurrencyCodes).size(), kCurrencies.size());
  EXPECT_EQ(Behind("the demo leaves a row out (no XYZ row)", 0).size(), 1u);
  const std::vector<std::string> wrong =
      Behind("one of " + CountWord(kOffices.size() + 1) + " local currency exchange offices", 0);
  ASSERT_EQ(wrong.size(), 1u);
  EXPECT_NE(wrong[0].find(CountWord(kOffices.size() + 1)), std::string::npos);
  EXPECT_TRUE(Behind(CountWord(kOffices.size()) + " local\ncurrency-exchange offices", 0).empty());
}

}  // namespace
