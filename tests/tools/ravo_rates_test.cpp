// ravo-rates run as a program: its output for one office and for all of them, its JSON, its
// settings (environment and settings file), its help and its exit statuses, and what it writes
// of a page's control characters, against loopback servers and the demo offices.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devkit/process.h"
#include "pages/rate_page.h"
#include "ravo/utilities/office_table.h"
#include "support/demo_offices.h"
#include "support/http_server.h"
#include "support/raw_server.h"
#include "support/sample_pages.h"
#include "tools/rates_support.h"

namespace ravo::testing {
namespace {

// A SuperSam page whose one row, EUR, holds `buy` and `sell` as they stand.
std::string SupersamEurPage(const std::string& buy, const std::string& sell) {
  return "<html><body><table class='mceItemTable cellPadding=4 width=90%'>"
         "<tr><td>Waluta</td><td>Kurs</td><td>Kupno</td><td>Sprzeda\xc5\xbc</td></tr>"
         "<tr><td><span style='FONT-SIZE: medium'>EUR</span></td><td>1</td><td>" +
         buy + "</td><td>" + sell + "</td></tr></table></body></html>";
}

TEST(RavoRates, OneOfficeItsFailureUsageHelpAndVersion) {
  auto supersam = ServePage(kSupersamPage);
  auto tadek = ServePage(kTadekPage);
  const std::string url = BaseUrl(*supersam) + "/";
  const std::string tadekUrl = BaseUrl(*tadek) + "/";
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  const std::string usage =
      "\nusage: ravo-rates [--json] [--record] [--amount AMOUNT] OFFICE CURRENCIES [--url URL]\n";

  const struct {
    std::vector<std::string> Args;
    int Status;
    std::string OutStart, ErrStart;
  } cases[] = {
      // Per unit as the window shows them, then the page's own quotation.
      {{"supersam", "EUR", "--url", url},
       0,
       "buy   4.260  as quoted 4.2600\nsell  4.310  as quoted 4.3100\n",
       ""},
      {{"--url", url, "supersam", "eur"},
       0,
       "buy   4.260  as quoted 4.2600\nsell  4.310  as quoted 4.3100\n",
       ""},
      // Tadek's reader compares the code as given: the tool writes it in capitals.
      {{"tadek", "eur", "--url", tadekUrl},
       0,
       "buy   4.284  as quoted 428.40 per 100\nsell  4.369  as quoted 436.90 per 100\n",
       ""},
      {{"supersam", "GBP", "--url", url}, 1, "", "ravo-rates: currency GBP not found\n"},
      {{"tadek", "usd", "--url", refused},
       1,
       "",
       "ravo-rates: Error with fetching: Get \"" + refused + "\": "},
      {{"bank", "EUR"}, 2, "", "ravo-rates: unknown office bank" + usage},
      {{"kwadrat"}, 2, "", "ravo-rates: expected an office and a currency" + usage},
      {{"kwadrat", "EUR", "--site", url}, 2, "", "ravo-rates: unknown option --site" + usage},
      {{"kwadrat", "EUR", "--url"}, 2, "", "ravo-rates: --url needs an address" + usage},
      {{"all", "EUR", "--url", url}, 2, "", "ravo-rates: --url reads one office, not all" + usage},
      {{"supersam", "EUR", "--url", "not a url"},
       2,
       "",
       "ravo-rates: --url \"not a url\" is not an http:// or https:// address" + usage},
      {{"supersam", "EUR", "--url", "ftp://127.0.0.1/"},
       2,
       "",
       "ravo-rates: --url \"ftp://127.0.0.1/\" is not an http:// or https:// address" + usage},
      {{"supersam", "EUR", "--url", "http://[::1/"},
       2,
       "",
       "ravo-rates: --url: parse \"http://[::1/\": "},
      {{"--help"},
       0,
       "usage: ravo-rates [--json] [--record] [--amount AMOUNT] OFFICE CURRENCIES [--url URL]\n",
       ""},
      {{"-h"},
       0,
       "usage: ravo-rates [--json] [--record] [--amount AMOUNT] OFFICE CURRENCIES [--url URL]\n",
       ""},
      {{"--version"}, 0, "ravo-rates " RAVO_VERSION "\n", ""},
      {{"-V"}, 0, "ravo-rates " RAVO_VERSION "\n", ""},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& a : c.Args) name += a + " ";
    SCOPED_TRACE(name);
    const ToolRun run = RavoRates(c.Args);
    EXPECT_EQ(run.Status, c.Status);
    // An empty start means nothing at all, and a rates line is the whole output.
    const bool wholeOut = c.OutStart.empty() || (c.Status == 0 && c.OutStart.starts_with("buy"));
    EXPECT_EQ(wholeOut ? run.Out : run.Out.substr(0, c.OutStart.size()), c.OutStart) << run.Out;
    EXPECT_EQ(c.ErrStart.empty() ? run.Err : run.Err.substr(0, c.ErrStart.size()), c.ErrStart)
        << run.Err;
  }
  StopHttpServer(*supersam);
  StopHttpServer(*tadek);
}

TEST(RavoRates, ReadsTheHostSettingsAndRefusesABadOne) {
  auto running = ServePage(kSupersamPage);
  const std::string host = "127.0.0.1:" + std::to_string(running->Port);

  ToolRun run = RavoRates({"supersam", "EUR"}, {"RAVO_SUPERSAM_HOST=" + host});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "buy   4.260  as quoted 4.2600\nsell  4.310  as quoted 4.3100\n");

  // Without a setting the placeholder host, which never resolves.
  run = RavoRates({"tadek", "EUR"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(
      run.Err.rfind("ravo-rates: Error with fetching: Get \"https://kantor-tadek.invalid\": ", 0),
      0u)
      << run.Err;

  // The program's own check and message.
  run = RavoRates({"supersam", "EUR"}, {"RAVO_KWADRAT_HOST=no such host"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err,
            "ravo-rates: RAVO_KWADRAT_HOST: \"no such host\" is not a host name or address with "
            "an optional port\n");
  StopHttpServer(*running);
}

// `text` in the first column of `all`'s output: as wide as the longest office key, and two spaces.
std::string KeyColumn(std::string_view text) {
  size_t width = std::string_view("office").size();
  for (const utilities::OfficeFacts& o : utilities::kOffices) width = std::max(width, o.Key.size());
  std::string column(text);
  column.resize(width + 2, ' ');
  return column;
}

// The line that `all` writes for `office` when the demo serves `buy` and `sell` per unit and
// every office pays best: the rates per unit, then as the office's page quotes them.
std::string BestLine(const utilities::OfficeFacts& office, double buy, double sell) {
  const pages::Rate rate{"EUR", "euro", buy, sell};
  const pages::RateRow quoted = pages::QuotedRows(office, std::span(&rate, 1)).front();
  char perUnit[40];
  std::snprintf(perUnit, sizeof perUnit, "%.3f*  %.3f*  ", buy, sell);
  return KeyColumn(office.Key) + perUnit + quoted.Buy + " / " + quoted.Sell +
         (office.QuotedPer100 ? " per 100" : "");
}

// The office's address as the settings in `env` make it.
std::string UrlIn(const std::vector<std::string>& env, const utilities::OfficeFacts& office) {
  const std::string prefix = std::string(office.HostSetting) + "=";
  const auto host = std::find_if(env.begin(), env.end(),
                                 [&](const std::string& kv) { return kv.starts_with(prefix); });
  if (host == env.end()) return "(" + std::string(office.HostSetting) + " is not set)";
  return std::string(office.Scheme) + "://" + host->substr(prefix.size()) +
         std::string(office.Path);
}

TEST(RavoRates, AllOfficesAtOnceAlignedOrAsJson) {
  const auto& offices = utilities::kOffices;
  DemoOffices demo(DEMO_BINARY);
  ASSERT_TRUE(demo.Ready()) << "the demo offices did not start";
  ToolRun run = RavoRates({"all", "EUR"}, demo.Env);
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The same rates everywhere: each office pays best, in the table's order.
  std::vector<std::string> lines = LinesOf(run.Out);
  ASSERT_EQ(lines.size(), offices.size() + 1) << run.Out;
  const std::string heading = KeyColumn("office") + "buy     sell    as quoted";
  EXPECT_EQ(lines[0], heading);
  for (size_t i = 0; i < offices.size(); ++i)
    EXPECT_EQ(lines[i + 1], BestLine(offices[i], 4.26, 4.31)) << run.Out;

  run = RavoRates({"--json", "all", "EUR"}, demo.Env);
  EXPECT_EQ(run.Status, 0) << run.Err;
  const nlohmann::json doc = nlohmann::json::parse(run.Out);
  ASSERT_TRUE(doc.is_array());
  ASSERT_EQ(doc.size(), offices.size());
  for (size_t i = 0; i < offices.size(); ++i) {
    const nlohmann::json& o = doc[i];
    SCOPED_TRACE(offices[i].Key);
    const pages::Rate rate{"EUR", "euro", 4.26, 4.31};
    const pages::RateRow quoted = pages::QuotedRows(offices[i], std::span(&rate, 1)).front();
    EXPECT_EQ(o["office"], offices[i].Key);
    EXPECT_EQ(o["url"], UrlIn(demo.Env, offices[i]));
    EXPECT_EQ(o["currency"], "EUR");
    EXPECT_EQ(o["buy"], quoted.Buy);
    EXPECT_EQ(o["buyPerUnit"], "4.260") << "the panel's per-unit value";
    EXPECT_EQ(o["sellPerUnit"], "4.310");
    // The numbers are exact: 426.00 per 100 is 4.26, not 426.00 / 100 with its own rounding.
    EXPECT_EQ(o["buyPerUnitValue"], 4.26);
    EXPECT_EQ(o["sellPerUnitValue"], 4.31);
    EXPECT_EQ(o["quotedPer"], offices[i].QuotedPer100 ? 100 : 1);
    EXPECT_TRUE(o["error"].is_null());
    EXPECT_TRUE(
        std::regex_match(o["fetchedAt"].get<std::string>(),
                         std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z")))
        << o["fetchedAt"];
  }

  // The last office down: its failure in its line, the others still answer, status 1.
  const size_t downAt = offices.size() - 1;
  const std::string downKey(offices[downAt].Key);
  ASSERT_TRUE(demo.SetMode(downKey, "down"));
  run = RavoRates({"all", "GBP"}, demo.Env);
  EXPECT_EQ(run.Status, 1);
  lines = LinesOf(run.Out);
  ASSERT_EQ(lines.size(), offices.size() + 1) << run.Out;
  EXPECT_EQ(lines[0], heading);
  for (size_t i = 0; i < downAt; ++i)
    EXPECT_EQ(lines[i + 1], BestLine(offices[i], 4.95, 5.06)) << run.Out;
  const std::string_view fetchFormat = offices[downAt].Page.Formats.Fetch;
  const std::string failed(fetchFormat.substr(0, fetchFormat.find("%w")));
  EXPECT_EQ(lines[downAt + 1].rfind(KeyColumn(downKey) + failed + "Get \"", 0), 0u)
      << lines[downAt + 1];

  run = RavoRates({"--json", "all", "GBP"}, demo.Env);
  const nlohmann::json down = nlohmann::json::parse(run.Out);
  // Every object has the fields that the manual page documents, in its order and of its types,
  // whether its office answered or failed.
  const std::vector<JsonField> schema = ManPageJsonFields();
  ASSERT_GE(schema.size(), 15u) << "the manual page's JSON section";
  for (const auto& object : nlohmann::ordered_json::parse(run.Out))
    EXPECT_EQ(SchemaMismatch(object, schema), "") << object.dump();
  ASSERT_EQ(down.size(), offices.size());
  EXPECT_TRUE(down[downAt]["buy"].is_null());
  EXPECT_TRUE(down[downAt]["buyPerUnit"].is_null());
  EXPECT_EQ(down[downAt]["error"].get<std::string>().rfind(failed, 0), 0u);
  EXPECT_EQ(down[downAt]["errorKind"], "fetch");
  EXPECT_EQ(down[downAt]["bestBuy"], false) << "a failed office is never best";
  EXPECT_TRUE(down[0]["error"].is_null());
  EXPECT_TRUE(down[0]["errorKind"].is_null());
  EXPECT_EQ(down[0]["bestBuy"], true);
}

// The demo's settings with the plain office pointed at `server` instead.
std::vector<std::string> WithPlainOfficeAt(std::vector<std::string> env, const HttpServer& server) {
  env.push_back(std::string(PlainOffice().HostSetting) +
                "=127.0.0.1:" + std::to_string(server.Port));
  return env;
}

// A quotation that is no rate (0 for "not offered", a sign, an exponent, 300 nines) is written
// as the page wrote it, without a per-unit value; it is never best, and the command says by its
// status that an office gave no rate.
TEST(RavoRates, AQuotationThatIsNoRateIsNeverBest) {
  DemoOffices demo(DEMO_BINARY);
  ASSERT_TRUE(demo.Ready()) << "the demo offices did not start";
  const std::string plain(PlainOffice().Key);
  const struct {
    std::string Buy, Sell;
  } cases[] = {{"4.2600", "0.00"},
               {"-4.25", "4.25e2"},
               {"4.2600", "4,31e-1"},
               {std::string(300, '9'), "4.3100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sell);
    auto office = ServePage(PlainOfficePageQuoting("EUR", c.Buy, c.Sell));
    const std::vector<std::string> env = WithPlainOfficeAt(demo.Env, *office);
    ToolRun run = RavoRates({"--json", "all", "EUR"}, env);
    EXPECT_EQ(run.Status, 1) << "an office gave no rate";
    const nlohmann::json doc = nlohmann::json::parse(run.Out);
    bool someBestSell = false;
    for (const nlohmann::json& o : doc) {
      someBestSell = someBestSell || o["bestSell"] == true;
      if (o["office"] != plain) continue;
      EXPECT_EQ(o["buy"], c.Buy);
      EXPECT_EQ(o["sell"], c.Sell);
      EXPECT_TRUE(o["error"].is_null()) << "the reader answered";
      EXPECT_TRUE(o["sellPerUnitValue"].is_null()) << o;
      EXPECT_TRUE(o["sellPerUnit"].is_null()) << o;
      EXPECT_EQ(o["bestSell"], false);
      EXPECT_EQ(o["bestBuy"], false);
    }
    EXPECT_TRUE(someBestSell) << "the offices with rates are compared";
    run = RavoRates({"all", "EUR"}, env);
    EXPECT_EQ(run.Status, 1);
    for (const std::string& line : LinesOf(run.Out)) {
      if (!line.starts_with(plain + " ")) continue;
      EXPECT_TRUE(line.starts_with(KeyColumn(plain) + "-       -       ")) << line;
    }
    // Kept without per-unit values, and so never drawn.
    const std::string dir = devkit::MakeTempDir("ravo-no-rate-");
    std::vector<std::string> kept = env;
    kept.push_back("XDG_DATA_HOME=" + dir);
    EXPECT_EQ(RavoRates({plain, "EUR", "--record"}, kept).Status, 1);
    run = RavoRates({"history", "EUR", "--json"}, kept);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(nlohmann::json::parse(run.Out).at(0)["sellPerUnitValue"].is_null()) << run.Out;
    run = RavoRates({"history", "EUR", "--plot", dir + "/eur.svg"}, kept);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "ravo-rates: no readings of EUR to draw\n");
    devkit::RemoveTree(dir);
    StopHttpServer(*office);
  }
}

// A page that came with an error status is read as any other, and says so: its JSON carries the
// status, its line says it, it is never best and never kept, and the command ends with status 1.
TEST(RavoRates, APageWithAnErrorStatusCountsForNothing) {
  const std::string page = PlainOfficePageQuoting("EUR", "4.2600", "4.3100");
  for (const int code : {200, 404, 500, 503, 999}) {
    SCOPED_TRACE(code);
    auto server = StartRawServer([&](RawServer&, int fd) {
      ReadRequestHead(fd);
      SendAll(fd, "HTTP/1.1 " + std::to_string(code) + " Status\r\nContent-Length: " +
                      std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(server->Port) + "/";
    const std::string plain(PlainOffice().Key);
    const std::string dir = devkit::MakeTempDir("ravo-error-status-");
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + dir};
    const bool ok = code == 200;

    ToolRun run = RavoRates({"--json", plain, "EUR", "--url", url}, env);
    EXPECT_EQ(run.Status, ok ? 0 : 1) << run.Err;
    const nlohmann::json o = nlohmann::json::parse(run.Out);
    EXPECT_EQ(o["httpStatus"], code);
    EXPECT_EQ(o["buy"], "4.2600") << "the page is read as any other";
    EXPECT_TRUE(o["error"].is_null());
    EXPECT_TRUE(o["errorKind"].is_null());
    EXPECT_EQ(o["bestBuy"], false) << "one office is compared with none";
    EXPECT_EQ(o["bestSell"], false);

    run = RavoRates({plain, "EUR", "--url", url, "--record"}, env);
    EXPECT_EQ(run.Status, ok ? 0 : 1) << run.Err;
    const std::string note =
        "HTTP status " + std::to_string(code) + ": an error page, whose rates do not count\n";
    EXPECT_EQ(run.Out, "buy   4.260  as quoted 4.2600\nsell  4.310  as quoted 4.3100\n" +
                           (ok ? std::string() : note));
    run = RavoRates({"history", "EUR", "--csv"}, env);
    EXPECT_EQ(LinesOf(run.Out).size(), ok ? 2u : 1u) << "kept only from a success: " << run.Out;
    StopRawServer(*server);
    devkit::RemoveTree(dir);
  }
}

// A page's unit: a row quoted per 100 units is read per 100, one per a unit that no decimal shift
// divides is refused with a clear message, and every currency comes from one fetch of the page.
TEST(RavoRates, SeveralCurrenciesFromOneFetchEachByTheUnitItsPageStates) {
  const std::string page =
      "<html><body><table class='mceItemTable cellPadding=4 width=90%'>"
      "<tr><td>Waluta</td><td>Jednostka</td><td>Kupno</td><td>Sprzeda\xc5\xbc</td></tr>"
      "<tr><td><span style='FONT-SIZE: medium'>EUR</span></td><td>1</td><td>3.9765</td>"
      "<td>4.3095</td></tr>"
      "<tr><td><span style='FONT-SIZE: medium'>HUF</span></td><td>100 szt.</td><td>1.0500</td>"
      "<td>1.1000</td></tr>"
      "<tr><td><span style='FONT-SIZE: medium'>JPY</span></td><td>5</td><td>12.50</td>"
      "<td>13.50</td></tr></table></body></html>";
  auto office = StartOfficeServer([&](int) { return page; });
  const std::string key(PlainOffice().Key);
  ToolRun run = RavoRates({"--json", key, "eur,HUF,jpy"}, {HostSettingFor(*office)});
  EXPECT_EQ(run.Status, 1) << "one currency was refused";
  EXPECT_EQ(office->Requests, 1) << "one fetch for every currency";
  const nlohmann::json all = nlohmann::json::parse(run.Out);
  ASSERT_EQ(all.size(), 3u) << run.Out;
  EXPECT_EQ(all[0]["buyPerUnit"], "3.9765") << "every decimal the quotation has";
  EXPECT_EQ(all[0]["sellPerUnit"], "4.3095");
  EXPECT_EQ(all[1]["quotedPer"], 100);
  EXPECT_EQ(all[1]["buyPerUnit"], "0.0105");
  EXPECT_EQ(all[1]["sellPerUnitValue"], 0.011);
  EXPECT_EQ(all[2]["errorKind"], "parse");
  EXPECT_EQ(all[2]["error"],
            "the page quotes JPY per \"5\" units; ravo-rates reads only rates quoted per 1, 10, "
            "100 and so on up to 1000000 units");
  run = RavoRates({key, "HUF", "--amount", "20000"}, {HostSettingFor(*office)});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "buy   0.0105  as quoted 1.0500 per 100\nsell  0.011   as quoted 1.1000 per 100\n"
            "20000 HUF gets   210.00 PLN\n20000 HUF costs  220.00 PLN\n");
  StopOfficeServer(*office);
}

// Output that is lost is a failure: a full disk under standard output fails every command that
// writes, with one line that says why. (A reader that goes away is a watch's test.)
TEST(RavoRates, OutputThatCannotBeWrittenIsAFailure) {
  auto running = ServePage(kSupersamPage);
  const std::string url = BaseUrl(*running) + "/";
  const std::vector<std::vector<std::string>> commands = {
      {"supersam", "EUR", "--url", url},
      {"--json", "supersam", "EUR", "--url", url},
      {"--help"},
      {"--version"},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0]);
    const std::string dir = devkit::MakeTempDir("ravo-rates-full-");
    devkit::Launch launch;
    launch.Argv = {RAVO_RATES_BIN};
    launch.Argv.insert(launch.Argv.end(), args.begin(), args.end());
    launch.Env = {"XDG_DATA_HOME=" + dir};
    launch.Out = devkit::Sink::File;
    launch.OutFile = "/dev/full";
    launch.Err = devkit::Sink::File;
    launch.ErrFile = dir + "/err";
    EXPECT_EQ(devkit::RunToEnd(launch).value_or(-1), 1);
    EXPECT_EQ(devkit::ReadFile(dir + "/err"),
              "ravo-rates: cannot write the output: No space left on device\n");
    devkit::RemoveTree(dir);
  }
  StopHttpServer(*running);
}

// Texts from a page and from the command line go into the JSON escaped: quotes, backslashes and
// control characters, and bytes that are not UTF-8 as U+FFFD. The document always parses.
TEST(RavoRates, JsonEscapesWhatPagesAndArgumentsHold) {
  const std::string buy = "4,25\"\\\x01\x7f\xff";  // a quote, a backslash, controls, a lone byte
  const std::string sell = "4.31\xc3\xa9\x08";     // é and a backspace
  auto running = ServePage(SupersamEurPage(buy, sell));
  const std::string url = BaseUrl(*running) + "/";

  // The office answered, with quotations that are no rates: status 1.
  ToolRun run = RavoRates({"--json", "supersam", "EUR", "--url", url});
  EXPECT_EQ(run.Status, 1) << run.Err;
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

  // A password in the address is not written back out.
  const std::string withPassword =
      "http://user:secret@" + url.substr(std::string("http://").size());
  run = RavoRates({"--json", "supersam", "EUR", "--url", withPassword});
  o = nlohmann::json::parse(run.Out);
  EXPECT_EQ(o["url"], "http://user:***@" + url.substr(std::string("http://").size()));
  EXPECT_EQ(run.Out.find("secret"), std::string::npos) << run.Out;
  StopHttpServer(*running);
}

// The settings file: its hosts are read, the environment wins per setting, a bad file stops with
// status 2 and names the file and the line (not when --url names the address), and a file that
// cannot be read is named too.
TEST(RavoRates, ReadsTheSettingsFile) {
  auto running = ServePage(kSupersamPage);
  const std::string host = "127.0.0.1:" + std::to_string(running->Port);
  const std::string dir = devkit::MakeTempDir("ravo-rates-conf-");
  const std::string file = dir + "/ravo/offices.conf";
  std::filesystem::create_directories(dir + "/ravo");
  const std::string xdg = "XDG_CONFIG_HOME=" + dir;

  devkit::WriteFile(file, "# the shop\r\nRAVO_SUPERSAM_HOST = " + host + "\r\n");
  ToolRun run = RavoRates({"supersam", "EUR"}, {xdg});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "buy   4.260  as quoted 4.2600\nsell  4.310  as quoted 4.3100\n");

  // The same through HOME when XDG_CONFIG_HOME is relative.
  std::filesystem::create_directories(dir + "/home/.config");
  std::filesystem::rename(dir + "/ravo", dir + "/home/.config/ravo");
  run = RavoRates({"supersam", "EUR"}, {"XDG_CONFIG_HOME=.config", "HOME=" + dir + "/home"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  std::filesystem::rename(dir + "/home/.config/ravo", dir + "/ravo");

  devkit::WriteFile(file, "RAVO_SUPERSAM_HOST=supersam.invalid\n");
  run = RavoRates({"supersam", "EUR"}, {xdg, "RAVO_SUPERSAM_HOST=" + host});
  EXPECT_EQ(run.Status, 0) << "the environment wins: " << run.Err;

  devkit::WriteFile(file, "RAVO_SUPERSAM_HOST=" + host + "\nRAVO_SUPERSAM_HOST=" + host + "\n");
  run = RavoRates({"supersam", "EUR"}, {xdg});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err,
            "ravo-rates: " + file + ":2: RAVO_SUPERSAM_HOST is given twice, first on line 1\n");
  EXPECT_EQ(run.Out, "");
  run = RavoRates({"supersam", "EUR", "--url", BaseUrl(*running) + "/"}, {xdg});
  EXPECT_EQ(run.Status, 0) << "--url needs no settings: " << run.Err;

  // Another user, who may not read the file (root reads every file).
  devkit::WriteFile(file, "RAVO_SUPERSAM_HOST=" + host + "\n");
  chmod(dir.c_str(), 0755);
  chmod((dir + "/ravo").c_str(), 0755);
  chmod(file.c_str(), 0600);
  const std::vector<std::string> asNobody =
      geteuid() == 0 ? std::vector<std::string>{"setpriv", "--reuid=nobody", "--regid=nogroup",
                                                "--clear-groups"}
                     : std::vector<std::string>{};
  if (geteuid() != 0) chmod(file.c_str(), 0);
  run = RavoRates({"supersam", "EUR"}, {xdg}, asNobody);
  EXPECT_EQ(run.Status, 2) << run.Out;
  EXPECT_EQ(run.Err,
            "ravo-rates: " + file + ": cannot read the settings file: Permission denied\n");

  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  run = RavoRates({"all", "EUR"}, {xdg});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err,
            "ravo-rates: " + file + ": cannot read the settings file: it is a directory\n");
  devkit::RemoveTree(dir);
  StopHttpServer(*running);
}

// Control characters of a page or of the command line reach the terminal as visible escapes, on
// standard output and on standard error: C0 and C1 controls, DEL, the bidirectional controls,
// and bytes that are not UTF-8.
TEST(RavoRates, WritesControlCharactersAsEscapes) {
  const std::string buy = "\x1b]0;title\x07\x1b[2J";  // retitles, clears the screen
  const std::string sell = "4.31\xe2\x80\xae\xc2\x9b\x7f\xff z\xc5\x82";  // U+202E, U+009B, ł
  auto running = ServePage(SupersamEurPage(buy, sell));
  const std::string url = BaseUrl(*running) + "/";

  // No rates (status 1): the quotations as the page wrote them, made safe.
  ToolRun run = RavoRates({"supersam", "EUR", "--url", url});
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_EQ(run.Out,
            "buy   -  as quoted \\x1b]0;title\\x07\\x1b[2J\n"
            "sell  -  as quoted 4.31\\u202e\\u009b\\x7f\\xff z\xc5\x82\n");

  // The currency as given reaches standard error in the reader's failure text.
  run = RavoRates({"supersam", "\xe2\x80\xaeRUE\x1b[2J", "--url", url});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "ravo-rates: currency \\u202eRUE\\x1b[2J not found\n");
  run = RavoRates({"bank\x1b[2J", "EUR"});
  EXPECT_EQ(run.Err.rfind("ravo-rates: unknown office bank\\x1b[2J\nusage: ", 0), 0u) << run.Err;

  // The JSON writer escapes C0 controls itself; DEL, C1 and the bidirectional controls too.
  run = RavoRates({"--json", "supersam", "EUR", "--url", url});
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(run.Out.find("\"4.31\\u202e\\u009b\\u007f\xef\xbf\xbd z\xc5\x82\""), std::string::npos)
      << run.Out;
  const nlohmann::json o = nlohmann::json::parse(run.Out);
  EXPECT_EQ(o["sell"], "4.31\xe2\x80\xae\xc2\x9b\x7f\xef\xbf\xbd z\xc5\x82");
  EXPECT_EQ(o["buy"], buy);
  StopHttpServer(*running);
}

}  // namespace
}  // namespace ravo::testing
