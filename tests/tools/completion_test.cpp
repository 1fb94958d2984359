// The bash completion of ravo-rates, sourced into a real bash: what it offers at each word, and
// that its offices and currencies are the program's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devkit/process.h"
#include "ravo/utilities/currencies.h"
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

TEST(Completion, OffersOfficesCurrenciesAndOptions) {
  const struct {
    std::vector<std::string> Words;
    std::string Offers;
  } cases[] = {
      {{"ravo-rates", ""}, "tadek\nkwadrat\nsupersam\nall\n"},
      {{"ravo-rates", "k"}, "kwadrat\n"},
      {{"ravo-rates", "--json", "s"}, "supersam\n"},
      {{"ravo-rates", "tadek", ""}, "EUR\nUSD\nGBP\n"},
      {{"ravo-rates", "tadek", "e"}, "EUR\n"},
      {{"ravo-rates", "--url", "http://x/", "tadek", "g"}, "GBP\n"},
      {{"ravo-rates", "all", "--json", "U"}, "USD\n"},
      {{"ravo-rates", "tadek", "EUR", ""}, "\n"},
      {{"ravo-rates", "--"}, "--json\n--url\n--help\n--version\n--\n"},
      {{"ravo-rates", "--j"}, "--json\n"},
      {{"ravo-rates", "tadek", "-"}, "--json\n--url\n--help\n--version\n-h\n-V\n--\n"},
      {{"ravo-rates", "--", "-"}, "\n"},
      {{"ravo-rates", "tadek", "EUR", "--url", ""}, "\n"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& w : c.Words) line += "[" + w + "] ";
    SCOPED_TRACE(line);
    EXPECT_EQ(Offers(c.Words), c.Offers);
  }
}

TEST(Completion, OffersTheProgramsOfficesAndCurrenciesAndRegistersForTheCommand) {
  std::string offices;
  for (const utilities::OfficeFacts& o : utilities::kOffices) offices += std::string(o.Key) + "\n";
  EXPECT_EQ(Offers({"ravo-rates", ""}), offices + "all\n");
  std::string currencies;
  for (const utilities::CurrencyFacts& c : utilities::kCurrencies)
    currencies += std::string(c.Code) + "\n";
  EXPECT_EQ(Offers({"ravo-rates", "all", ""}), currencies);

  const std::string dir = devkit::MakeTempDir("ravo-completion-");
  devkit::RunCommand({"bash", "--norc", "--noprofile", "-c",
                      "source \"$0\" && complete -p ravo-rates", RAVO_COMPLETION},
                     dir + "/out");
  EXPECT_EQ(devkit::ReadFile(dir + "/out"), "complete -F _ravo_rates ravo-rates\n");
  devkit::RemoveTree(dir);
}

}  // namespace
}  // namespace ravo::testing
