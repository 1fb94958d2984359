// ravo-rates in Polish and German, run as a program in the locales pl_PL.UTF-8 and
// de_DE.UTF-8: it follows LC_ALL, LC_MESSAGES, LANG and LANGUAGE as gettext does, finds its
// catalogs in the build tree, and only its own words change: exit statuses, numbers, JSON, CSV
// and the readers' failure texts are the same in every language.
#include <gtest/gtest.h>
#include <locale.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "devkit/process.h"
#include "support/demo_offices.h"
#include "support/raw_server.h"
#include "tools/rates_support.h"

namespace ravo::testing {
namespace {

const std::vector<std::string> kPolish = {"LANG=pl_PL.UTF-8"};
const std::vector<std::string> kGerman = {"LANG=de_DE.UTF-8"};

// The locales are the machine's: scripts/setup.sh generates them.
bool HasLocale(const char* name) {
  const locale_t l = newlocale(LC_MESSAGES_MASK, name, nullptr);
  if (l) freelocale(l);
  return l != nullptr;
}

void ExpectLocales() {
  for (const char* name : {"pl_PL.UTF-8", "de_DE.UTF-8"})
    ASSERT_TRUE(HasLocale(name)) << "no locale " << name << ": scripts/setup.sh generates it";
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// The numbers of a text in their order, as written: "4.2610", "500", "2130.00".
std::vector<std::string> NumbersOf(const std::string& text) {
  static const std::regex number("[0-9]+([.,][0-9]+)?");
  std::vector<std::string> numbers;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
       it != std::sregex_iterator(); ++it)
    numbers.push_back(it->str());
  return numbers;
}

// A JSON document with the times of its readings taken out, which differ from run to run.
nlohmann::json WithoutTimes(const std::string& text) {
  nlohmann::json doc = nlohmann::json::parse(text);
  if (!doc.is_array()) return doc.erase("fetchedAt"), doc;
  for (nlohmann::json& o : doc) o.erase("fetchedAt");
  return doc;
}

TEST(Languages, FollowLcAllLcMessagesLangAndLanguage) {
  ExpectLocales();
  const struct {
    std::vector<std::string> Env;
    std::string Usage;          // the help's first word
    std::string UnknownOffice;  // what a usage error says
  } cases[] = {
      {{}, "usage:", "unknown office bank"},
      {kPolish, "użycie:", "nieznany kantor bank"},
      {kGerman, "Aufruf:", "unbekannte Wechselstube bank"},
      {{"LANG=de_DE.UTF-8", "LC_MESSAGES=pl_PL.UTF-8"}, "użycie:", "nieznany kantor bank"},
      {{"LANG=de_DE.UTF-8", "LC_ALL=pl_PL.UTF-8", "LC_MESSAGES=C"},
       "użycie:",
       "nieznany kantor bank"},
      {{"LANG=pl_PL.UTF-8", "LC_ALL=C"}, "usage:", "unknown office bank"},
      {{"LANG=pl_PL.UTF-8", "LANGUAGE=de"}, "Aufruf:", "unbekannte Wechselstube bank"},
      // A language without a catalog, and a locale this machine does not have: English.
      {{"LANG=en_US.UTF-8"}, "usage:", "unknown office bank"},
      {{"LANG=xx_YY.UTF-8"}, "usage:", "unknown office bank"},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& e : c.Env) name += e + " ";
    SCOPED_TRACE(name);
    ToolRun run = RavoRates({"--help"}, c.Env);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(FirstLine(run.Out).substr(0, FirstLine(run.Out).find(' ')), c.Usage) << run.Out;
    run = RavoRates({"bank", "EUR"}, c.Env);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(FirstLine(run.Err), "ravo-rates: " + c.UnknownOffice) << run.Err;
    EXPECT_EQ(run.Err.substr(run.Err.find('\n') + 1, c.Usage.size() + 12),
              c.Usage + " ravo-rates ");
  }
}

// The demo offices read in each language: the same statuses, numbers with points, JSON and
// CSV; the words translated.
TEST(Languages, OnlyTheWordsChange) {
  ExpectLocales();
  DemoOffices demo(DEMO_BINARY);
  ASSERT_TRUE(demo.Ready()) << "the demo offices did not start";
  const std::string data = devkit::MakeTempDir("ravo-rates-languages-");
  std::vector<std::string> env = demo.Env;
  env.push_back("XDG_DATA_HOME=" + data);
  ToolRun run = RavoRates({"--record", "all", "EUR,USD"}, env);
  ASSERT_EQ(run.Status, 0) << run.Err;

  const std::vector<std::vector<std::string>> commands = {
      {"all", "EUR,USD", "--amount", "500"},
      {"tadek", "EUR", "--amount", "2000PLN"},
      {"history", "EUR"},
      {"history", "EUR", "--summary"},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0] + " " + args.back());
    const ToolRun english = RavoRates(args, env);
    ASSERT_EQ(english.Status, 0) << english.Err;
    for (const std::vector<std::string>& language : {kPolish, kGerman}) {
      SCOPED_TRACE(language[0]);
      std::vector<std::string> languageEnv = env;
      languageEnv.insert(languageEnv.end(), language.begin(), language.end());
      const ToolRun translated = RavoRates(args, languageEnv);
      EXPECT_EQ(translated.Status, 0) << translated.Err;
      EXPECT_NE(FirstLine(translated.Out), FirstLine(english.Out)) << "no word translated";
      EXPECT_EQ(LinesOf(translated.Out).size(), LinesOf(english.Out).size()) << translated.Out;
      // The summary tells ages, which grow between the runs.
      if (args.back() == "--summary") continue;
      EXPECT_EQ(NumbersOf(translated.Out), NumbersOf(english.Out)) << translated.Out;
    }
  }
  // The kept readings (the same file) as CSV and JSON, to the byte.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"history", "EUR", "--csv"},
        std::vector<std::string>{"history", "USD", "--json"},
        std::vector<std::string>{"--json", "all", "EUR,USD", "--amount", "500"}}) {
    SCOPED_TRACE(args[1]);
    const ToolRun english = RavoRates(args, env);
    ASSERT_EQ(english.Status, 0) << english.Err;
    for (const std::vector<std::string>& language : {kPolish, kGerman}) {
      std::vector<std::string> languageEnv = env;
      languageEnv.insert(languageEnv.end(), language.begin(), language.end());
      const ToolRun translated = RavoRates(args, languageEnv);
      EXPECT_EQ(translated.Status, 0) << translated.Err;
      // A reading's JSON but for its time.
      const auto comparable = [&](const std::string& out) {
        return args[0] == "history" ? out : WithoutTimes(out).dump();
      };
      EXPECT_EQ(comparable(translated.Out), comparable(english.Out));
    }
  }
  devkit::RemoveTree(data);
}

// The texts of an SVG chart by their class ("title", "legend", "tick", "label"), in order.
std::map<std::string, std::vector<std::string>> ChartTextsOf(const std::string& svg) {
  static const std::regex text("<text class=\"([a-z]+)\"[^>]*>([^<]*)</text>");
  std::map<std::string, std::vector<std::string>> texts;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator();
       ++it)
    texts[(*it)[1]].push_back((*it)[2]);
  return texts;
}

// The chart, drawn by its module, speaks the language too: the title, the legend's words (those
// of the program's headings), the labels and the caption under the times are translated, the
// numbers are not; and so are the module's failures.
TEST(Languages, TheChartSpeaksTheLanguage) {
  ExpectLocales();
  DemoOffices demo(DEMO_BINARY);
  ASSERT_TRUE(demo.Ready()) << "the demo offices did not start";
  const std::string data = devkit::MakeTempDir("ravo-rates-chart-languages-");
  std::vector<std::string> env = demo.Env;
  env.push_back("XDG_DATA_HOME=" + data);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(RavoRates({"--record", "all", "EUR"}, env).Status, 0);
  auto in = [&](const std::vector<std::string>& language) {
    std::vector<std::string> languageEnv = env;
    languageEnv.insert(languageEnv.end(), language.begin(), language.end());
    return languageEnv;
  };
  auto draw = [&](const std::vector<std::string>& language) {
    const ToolRun run = RavoRates({"history", "EUR", "--plot", data + "/eur.svg"}, in(language));
    EXPECT_EQ(run.Status, 0) << run.Err;
    return ChartTextsOf(devkit::ReadFile(data + "/eur.svg"));
  };
  const auto english = draw({});
  ASSERT_EQ(english.at("title").size(), 1u);
  for (const std::vector<std::string>& language : {kPolish, kGerman}) {
    SCOPED_TRACE(language[0]);
    const auto translated = draw(language);
    for (const char* role : {"title", "legend", "tick", "label"}) {
      SCOPED_TRACE(role);
      ASSERT_EQ(translated.at(role).size(), english.at(role).size());
      std::string all, allEnglish;
      for (size_t i = 0; i < english.at(role).size(); ++i) {
        all += translated.at(role)[i] + " ";
        allEnglish += english.at(role)[i] + " ";
      }
      EXPECT_NE(all, allEnglish) << "no word translated";
      EXPECT_EQ(NumbersOf(all), NumbersOf(allEnglish));
    }
    // Buy and sell, the legend's last two words, as the headings of a reading write them.
    const std::vector<std::string>& legend = translated.at("legend");
    const std::string headings = FirstLine(RavoRates({"all", "EUR"}, in(language)).Out);
    for (size_t i = legend.size() - 2; i < legend.size(); ++i)
      EXPECT_NE(headings.find(" " + legend[i] + " "), std::string::npos)
          << legend[i] << " in " << headings;

    // Nothing to draw, and nowhere to write it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"history", "GBP", "--plot", data + "/gbp.png"},
          std::vector<std::string>{"history", "EUR", "--plot", data + "/missing/eur.png"}}) {
      const ToolRun englishRun = RavoRates(args, env);
      const ToolRun run = RavoRates(args, in(language));
      EXPECT_EQ(englishRun.Status, 1);
      EXPECT_EQ(run.Status, 1);
      EXPECT_TRUE(run.Err.starts_with("ravo-rates: ")) << run.Err;
      EXPECT_NE(run.Err, englishRun.Err);
      EXPECT_EQ(NumbersOf(run.Err), NumbersOf(englishRun.Err)) << run.Err;
    }
  }
  devkit::RemoveTree(data);
}

// A server that resets each connection once the request has come: the reader's failure text
// then ends in the C library's text for the reset.
struct ResettingServer {
  int Fd = -1, Port = 0;
  std::thread Acceptor;
  ResettingServer() {
    Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(Fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(Fd, 8) != 0 ||
        getsockname(Fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      std::abort();
    Port = ntohs(addr.sin_port);
    Acceptor = std::thread([this] {
      for (;;) {
        const int c = accept4(Fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;  // the listening socket was shut down
        ReadRequestHead(c);
        const linger reset{1, 0};
        setsockopt(c, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(c);
      }
    });
  }
  ~ResettingServer() {
    shutdown(Fd, SHUT_RDWR);
    Acceptor.join();
    close(Fd);
  }
};

// The readers' failure texts stay as the readers wrote them, though the C library, whose texts
// libcurl puts into them, speaks the user's language too.
TEST(Languages, TheReadersFailureTextsStayAsTheyAre) {
  ExpectLocales();
  {
    // The C library does translate its texts here: else this test would show nothing.
    const locale_t polish = newlocale(LC_MESSAGES_MASK, "pl_PL.UTF-8", nullptr);
    const locale_t before = uselocale(polish);
    const std::string text = std::strerror(ECONNRESET);
    uselocale(before);
    freelocale(polish);
    ASSERT_NE(text, "Connection reset by peer") << "libc-l10n (with locales) translates it";
  }
  ResettingServer server;
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port) + "/";
  const ToolRun english = RavoRates({"--json", "supersam", "EUR", "--url", url});
  EXPECT_EQ(english.Status, 1);
  const nlohmann::json doc = WithoutTimes(english.Out);
  EXPECT_NE(doc.value("error", "").find("Connection reset by peer"), std::string::npos) << doc;
  const ToolRun englishText = RavoRates({"supersam", "EUR", "--url", url});
  EXPECT_NE(englishText.Err.find("Connection reset by peer"), std::string::npos) << englishText.Err;
  for (const std::vector<std::string>& language : {kPolish, kGerman}) {
    SCOPED_TRACE(language[0]);
    ToolRun run = RavoRates({"--json", "supersam", "EUR", "--url", url}, language);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(WithoutTimes(run.Out), doc);
    run = RavoRates({"supersam", "EUR", "--url", url}, language);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, englishText.Err);
  }
}

}  // namespace
}  // namespace ravo::testing
