// The documents that name the offices, currencies and languages (the help, the manual pages, the
// AppStream metainfo, the package description, the README and the example settings file),
// checked against the tables: the build writes their lists from the tables (make_documents),
// and what is still written by hand, their templates and the README's prose, is checked here. A
// row missing from a document fails, and so does a count in the text ("three local currency
// exchange offices") that no longer holds, and a README whose lists the build would write anew.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "devkit/process.h"
#include "documents/documents.h"
#include "ravo/main/command_line.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/languages.h"
#include "ravo/utilities/main_screen.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/office_table.h"
#include "support/screen.h"

namespace {

using namespace ravo::utilities;

using ravo::documents::CountWord;
using ravo::documents::OfficeName;
using ravo::documents::ShortName;

// A file of the source tree, and one of the documents the build wrote.
std::string Slurp(const std::string& relative) {
  return ravo::devkit::ReadFile(std::string(RAVO_SOURCE_DIR) + "/" + relative);
}
std::string Written(const std::string& name) {
  return ravo::devkit::ReadFile(std::string(RAVO_DOCS_DIR) + "/" + name);
}

// Whether `word` states a count: a number word or digits.
bool IsCount(const std::string& word) {
  if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos) return true;
  for (size_t n = 0; n <= 12; ++n)
    if (word == CountWord(n)) return true;
  return false;
}

// Escapes `text` for a regular expression.
std::string Literal(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\/])");
  return std::regex_replace(text, special, R"(\$&)");
}

// What a document must name, as bits. kAddresses: each office's page address by its short name,
// "Kwadrat https://HOST/tabela.htm", "| Kwadrat | `https://HOST/tabela.htm` |" or "Kwadrat's
// [page is fetched] from `https://HOST/tabela.htm`".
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
                              R"((?:'s(?: page is fetched)? from)?[\s#|]+`?)" + Literal(address) +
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

  const unsigned all = kOfficeNames | kCurrencyCodes | kLanguageCodes;
  const struct {
    const char* Name;
    std::string Text;
    unsigned What;
  } documents[] = {
      {"ravo --help", answer->Out, kHostSettings},
      {"ravo.1", Written("ravo.1"), all | kHostSettings},
      {"invalid.ravo.Ravo.metainfo.xml", Written("invalid.ravo.Ravo.metainfo.xml"), all},
      {"the package description", Written("package-description"), all},
      {"ravo-rates.1", Written("ravo-rates.1"), kOfficeNames | kCurrencyCodes | kHostSettings},
      {"ravo-rates.pl.1", Written("ravo-rates.pl.1"), kCurrencyCodes | kHostSettings},
      {"ravo-rates.de.1", Written("ravo-rates.de.1"), kCurrencyCodes | kHostSettings},
      {"README.md", Slurp("README.md"), all | kHostSettings | kAddresses},
      {"offices.conf.example", Written("offices.conf.example"), kHostSettings | kAddresses},
  };
  for (const auto& d : documents) {
    ASSERT_GT(d.Text.size(), 100u) << d.Name << " could not be read";
    std::string missing;
    for (const std::string& fact : Behind(d.Text, d.What)) missing += "\n  " + fact;
    EXPECT_TRUE(missing.empty()) << d.Name << " is behind the tables:" << missing;
  }
}

// The README's lists are the ones the build writes from the tables.
TEST(Documents, TheReadmesListsAreTheTables) {
  const std::string readme = Slurp("README.md");
  const base::Result<std::string> refreshed = ravo::documents::RefreshedReadme(readme);
  ASSERT_TRUE(refreshed.Ok()) << refreshed.Error->Text;
  EXPECT_TRUE(refreshed.Value == readme)
      << "README.md's lists are behind the tables; write them with: cmake --build --preset "
         "release --target ravo_readme";
}

// The drawing areas that the README gives for the screen are those that the layout needs: at a
// desktop's dpi (96 dpi is 1 px per dp) and, for the smallest work area it supports, at the
// smallest scale it lays the screen out at.
TEST(Documents, TheReadmesDrawingAreasAreTheLayouts) {
  const std::string readme = Slurp("README.md");
  auto size = [](const toolkit::Metric& m) {
    const toolkit::LayoutSize s = MinimumScreenSize(ravo::testing::AppTheme(), m);
    return std::to_string(s.Width) + " × " + std::to_string(s.Height);
  };
  const std::regex atDpi(
      R"(at\s+(\d+)\s+dpi(?:\s+it\s+needs\s+a\s+drawing\s+area\s+of)?\s+(\d+\s+×\s+\d+)\s+px)");
  int stated = 0;
  for (auto m = std::sregex_iterator(readme.begin(), readme.end(), atDpi);
       m != std::sregex_iterator(); ++m, ++stated) {
    const float scale = std::stof((*m)[1].str()) / 96;
    EXPECT_EQ(std::regex_replace((*m)[2].str(), std::regex(R"(\s+)"), " "), size({scale, scale}))
        << m->str();
  }
  EXPECT_GE(stated, 2) << "README.md names the drawing area at two dpi";
  // The smallest scale: the one laid out with where nothing fits.
  const float least = FittingMetric(ravo::testing::AppTheme(), {1, 1}, 0, 0).PxPerDp;
  std::smatch smallest;
  ASSERT_TRUE(std::regex_search(
      readme, smallest,
      std::regex(R"(smallest\s+supported\s+work\s+area\s+therefore\s+leaves\s+a\s+drawing\s+)"
                 R"(area\s+of\s+(\d+\s+×\s+\d+)\s+px)")));
  EXPECT_EQ(std::regex_replace(smallest[1].str(), std::regex(R"(\s+)"), " "), size({least, least}));
}

// The writer of the documents' lists: placeholders filled and unknown ones refused, any other
// '@' kept, paragraphs filled by characters, blocks replaced between their markers.
TEST(Documents, TheWriterFillsPlaceholdersParagraphsAndBlocks) {
  const base::Result<std::string> filled =
      ravo::documents::FillTemplate("@OFFICE_COUNT@ at user@host, @ @x@ @@");
  ASSERT_TRUE(filled.Ok()) << filled.Error->Text;
  EXPECT_EQ(filled.Value, CountWord(kOffices.size()) + " at user@host, @ @x@ @@");
  const base::Result<std::string> unknown = ravo::documents::FillTemplate("a @NO_SUCH@ b");
  ASSERT_FALSE(unknown.Ok());
  EXPECT_EQ(unknown.Error->Text, "unknown placeholder @NO_SUCH@");

  EXPECT_EQ(ravo::documents::Reflowed("żółw żółw\nżółw  żółw\n\n\nb\n", 9),
            "żółw żółw\nżółw żółw\n\nb\n");
  EXPECT_EQ(ravo::documents::Reflowed("a longword b", 3), "a\nlongword\nb\n");

  const std::string table = "<!-- begin office-pages x -->\nold\n<!-- end office-pages -->\n";
  const base::Result<std::string> refreshed = ravo::documents::RefreshedReadme("# A\n" + table);
  ASSERT_TRUE(refreshed.Ok()) << refreshed.Error->Text;
  EXPECT_TRUE(refreshed.Value.starts_with("# A\n<!-- begin office-pages x -->\n\n| Office |"));
  EXPECT_TRUE(refreshed.Value.ends_with("` |\n\n<!-- end office-pages -->\n"));
  EXPECT_EQ(refreshed.Value.find("old"), std::string::npos);
  EXPECT_EQ(ravo::documents::RefreshedReadme(refreshed.Value).Value, refreshed.Value);
  EXPECT_FALSE(ravo::documents::RefreshedReadme("<!-- begin office-pages -->\nold\n").Ok());
  EXPECT_FALSE(
      ravo::documents::RefreshedReadme("<!-- begin nothing -->\n<!-- end nothing -->\n").Ok());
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
