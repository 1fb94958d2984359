// ravo-rates run as a program: its output for one office and for all three, its JSON, its
// settings, its help and its exit statuses, against loopback servers and the demo offices.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "support/demo_offices.h"
#include "support/http_server.h"
#include "support/process.h"
#include "support/raw_server.h"
#include "support/sample_pages.h"

namespace ravo::testing {
namespace {

struct ToolRun {
  int Status;
  std::string Out;  // standard output
  std::string Err;  // standard error
};

// Runs ravo-rates with `args`, and with `env` ("NAME=value") added to its environment.
ToolRun RavoRates(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  const std::string dir = MakeTempDir("ravo-rates-");
  // A shell only to part the two streams; the arguments reach the tool as they are.
  std::vector<std::string> argv{"env"};
  argv.insert(argv.end(), env.begin(), env.end());
  argv.insert(argv.end(), {"sh", "-c", "exec \"$0\" \"$@\" 2>\"$RAVO_TEST_ERR\"", RAVO_RATES_BIN});
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.begin() + 1, "RAVO_TEST_ERR=" + dir + "/err");
  ToolRun run{RunCommand(argv, dir + "/out"), ReadFile(dir + "/out"), ReadFile(dir + "/err")};
  RemoveTree(dir);
  return run;
}

// A loopback server that answers every GET of "/" with `page`.
std::unique_ptr<HttpServer> ServePage(std::string page) {
  auto server = std::make_unique<httplib::Server>();
  server->Get("/", [page = std::move(page)](const httplib::Request&, httplib::Response& res) {
    res.set_content(page, "text/html");
  });
  server->set_keep_alive_timeout(1);
  return StartHttpServer(std::move(server));
}

TEST(RavoRates, OneOfficeItsFailureUsageHelpAndVersion) {
  auto running = ServePage(kSupersamPage);
  const std::string url = BaseUrl(*running) + "/";
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";

  const struct {
    std::vector<std::string> Args;
    int Status;
    std::string OutStart, ErrStart;
  } cases[] = {
      {{"supersam", "eur", "--url", url}, 0, "buy 4.2600\nsell 4.3100\n", ""},
      {{"--url", url, "supersam", "EUR"}, 0, "buy 4.2600\nsell 4.3100\n", ""},
      {{"supersam", "GBP", "--url", url}, 1, "", "currency GBP not found\n"},
      {{"tadek", "EUR", "--url", refused}, 1, "", "Error with fetching: Get \"" + refused + "\": "},
      {{"bank", "EUR"}, 2, "", "ravo-rates: unknown office bank\nusage: "},
      {{"kwadrat"}, 2, "", "ravo-rates: expected an office and a currency\nusage: "},
      {{"kwadrat", "EUR", "--site", url}, 2, "", "ravo-rates: unknown option --site\nusage: "},
      {{"kwadrat", "EUR", "--url"}, 2, "", "ravo-rates: --url needs an address\nusage: "},
      {{"all", "EUR", "--url", url}, 2, "", "ravo-rates: --url reads one office, not all\nusage: "},
      {{"--help"}, 0, "usage: ravo-rates [--json] OFFICE CURRENCY [--url URL]\n", ""},
      {{"--version"}, 0, "ravo-rates " RAVO_VERSION "\n", ""},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& a : c.Args) name += a + " ";
    SCOPED_TRACE(name);
    const ToolRun run = RavoRates(c.Args);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_EQ(run.Out.substr(0, c.OutStart.size()), c.OutStart) << run.Out;
    EXPECT_EQ(run.Err.substr(0, c.ErrStart.size()), c.ErrStart) << run.Err;
    if (c.OutStart.empty()) {
      EXPECT_EQ(run.Out, "");
    }
    if (c.ErrStart.empty()) {
      EXPECT_EQ(run.Err, "");
    }
  }
  StopHttpServer(*running);
}

TEST(RavoRates, ReadsTheHostSettingsAndRefusesABadOne) {
  auto running = ServePage(kSupersamPage);
  const std::string host = "127.0.0.1:" + std::to_string(running->Port);

  ToolRun run = RavoRates({"supersam", "EUR"}, {"RAVO_SUPERSAM_HOST=" + host});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "buy 4.2600\nsell 4.3100\n");

  // Without a setting the placeholder host, which never resolves.
  run = RavoRates({"tadek", "EUR"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err.rfind("Error with fetching: Get \"https://kantor-tadek.invalid\": ", 0), 0u)
      << run.Err;

  // The program's own check and message.
  run = RavoRates({"supersam", "EUR"}, {"RAVO_KWADRAT_HOST=no such host"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err,
            "ravo-rates: RAVO_KWADRAT_HOST: \"no such host\" is not a host name or address with "
            "an optional port\n");
  StopHttpServer(*running);
}

TEST(RavoRates, AllOfficesAtOnceAlignedOrAsJson) {
  DemoOffices demo(DEMO_BINARY);
  ASSERT_TRUE(demo.Ready()) << "the demo offices did not start";
  ToolRun run = RavoRates({"all", "EUR"}, demo.Env);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "tadek     buy 426.00  sell 431.00\n"
            "kwadrat   buy 4.2600  sell 4.3100\n"
            "supersam  buy 4.2600  sell 4.3100\n");

  run = RavoRates({"--json", "all", "EUR"}, demo.Env);
  EXPECT_EQ(run.Status, 0) << run.Err;
  const nlohmann::json doc = nlohmann::json::parse(run.Out);
  ASSERT_TRUE(doc.is_array());
  ASSERT_EQ(doc.size(), 3u);
  const struct {
    const char* Office;
    const char* Buy;
    const char* BuyPerUnit;
    const char* SellPerUnit;
  } want[] = {{"tadek", "426.00", "4.260", "4.310"},
              {"kwadrat", "4.2600", "4.260", "4.310"},
              {"supersam", "4.2600", "4.260", "4.310"}};
  for (size_t i = 0; i < 3; ++i) {
    const nlohmann::json& o = doc[i];
    SCOPED_TRACE(want[i].Office);
    EXPECT_EQ(o["office"], want[i].Office);
    EXPECT_EQ(o["currency"], "EUR");
    EXPECT_EQ(o["buy"], want[i].Buy);
    EXPECT_EQ(o["buyPerUnit"], want[i].BuyPerUnit) << "the panel's per-unit value";
    EXPECT_EQ(o["sellPerUnit"], want[i].SellPerUnit);
    EXPECT_TRUE(o["error"].is_null());
    EXPECT_TRUE(
        std::regex_match(o["fetchedAt"].get<std::string>(),
                         std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z")))
        << o["fetchedAt"];
  }
  for (const std::string& kv : demo.Env) {
    if (kv.rfind("RAVO_KWADRAT_HOST=", 0) == 0) {
      EXPECT_EQ(doc[1]["url"], "https://" + kv.substr(18) + "/tabela.htm");
    }
  }

  // One office down: its failure in its line, the others still answer, status 1.
  ASSERT_TRUE(demo.SetMode("supersam", "down"));
  run = RavoRates({"all", "GBP"}, demo.Env);
  EXPECT_EQ(run.Status, 1);
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    for (size_t at = 0; at < run.Out.size();) {
      const size_t end = run.Out.find('\n', at);
      out.push_back(run.Out.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }();
  ASSERT_EQ(lines.size(), 3u) << run.Out;
  EXPECT_EQ(lines[2].rfind("supersam  error fetching rates: Get \"", 0), 0u) << lines[2];
  EXPECT_EQ(lines[0].find("sell"), lines[1].find("sell")) << "columns aligned";

  run = RavoRates({"--json", "all", "GBP"}, demo.Env);
  const nlohmann::json down = nlohmann::json::parse(run.Out);
  EXPECT_TRUE(down[2]["buy"].is_null());
  EXPECT_TRUE(down[2]["buyPerUnit"].is_null());
  EXPECT_EQ(down[2]["error"].get<std::string>().rfind("error fetching rates: ", 0), 0u);
  EXPECT_TRUE(down[0]["error"].is_null());
}

// Texts from a page and from the command line go into the JSON escaped: quotes, backslashes and
// control characters, and bytes that are not UTF-8 as U+FFFD. The document always parses.
TEST(RavoRates, JsonEscapesWhatPagesAndArgumentsHold) {
  const std::string buy = "4,25\"\\\x01\x7f\xff";  // a quote, a backslash, controls, a lone byte
  const std::string sell = "4.31\xc3\xa9\x08";     // é and a backspace
  const std::string page =
      std::string(
          "<html><body><table class='mceItemTable cellPadding=4 width=90%'>"
          "<tr><td>Waluta</td><td>Kurs</td><td>Kupno</td><td>Sprzeda\xc5\xbc</td></tr>"
          "<tr><td><span style='FONT-SIZE: medium'>EUR</span></td><td>1</td><td>") +
      buy + "</td><td>" + sell + "</td></tr></table></body></html>";
  auto running = ServePage(page);
  const std::string url = BaseUrl(*running) + "/";

  ToolRun run = RavoRates({"--json", "supersam", "EUR", "--url", url});
  EXPECT_EQ(run.Status, 0) << run.Err;
  nlohmann::json o = nlohmann::json::parse(run.Out);
  EXPECT_EQ(o["buy"], "4,25\"\\\x01\x7f\xef\xbf\xbd");
  EXPECT_EQ(o["sell"], "4.31\xc3\xa9\x08");
  EXPECT_NE(run.Out.find("\\u0001"), std::string::npos) << run.Out;
  EXPECT_TRUE(o["buyPerUnit"].is_null()) << "no number: the panel would show the failure";

  const std::string currency = "E\"U\\R\x02\xfe";
  run = RavoRates({"--json", "supersam", currency, "--url", url});
  EXPECT_EQ(run.Status, 1);
  o = nlohmann::json::parse(run.Out);
  EXPECT_EQ(o["currency"], "E\"U\\R\x02\xef\xbf\xbd");
  EXPECT_EQ(o["error"], "currency E\"U\\R\x02\xef\xbf\xbd not found");
  EXPECT_TRUE(o["buy"].is_null());
  StopHttpServer(*running);
}

}  // namespace
}  // namespace ravo::testing
