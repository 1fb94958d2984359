// The history: the store on its own (schema, order, filters), then ravo-rates as a program that
// keeps readings (--record, watch) and shows them (text, JSON, CSV, a chart), a history that it
// cannot use (locked, damaged, someone else's, newer, in a folder it may not write), a watch
// killed in the middle of its writes, and two watches writing at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cairo.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "chart.h"
#include "history.h"
#include "rate_rule.h"
#include "ravo/utilities/currencies.h"
#include "support/demo_offices.h"
#include "tools/history_db.h"
#include "tools/rates_support.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;
using rates::HistoryDb;
using rates::StoredReading;
using rates::StoredRow;

const std::string kCurrency(utilities::kCurrencies[0].Code);
const std::string kOther(utilities::kCurrencies[1].Code);

// A watch of the plain office.
std::vector<std::string> WatchArgs(const std::string& currency,
                                   const std::vector<std::string>& options) {
  std::vector<std::string> args{"watch", currency, "--office", std::string(PlainOffice().Key)};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

StoredReading Kept(const utilities::OfficeFacts& office, const std::string& currency, int64_t at,
                   double buy) {
  StoredReading r;
  r.Office = std::string(office.Key);
  r.Currency = currency;
  r.ReadAt = at;
  r.QuotedPer = office.QuotedPer100 ? 100 : 1;
  r.Buy = std::to_string(buy * r.QuotedPer);
  r.Sell = std::to_string((buy + 0.05) * r.QuotedPer);
  r.BuyPerUnit = buy;
  r.SellPerUnit = buy + 0.05;
  return r;
}

TEST(History, KeepsReadingsAndGivesThemBackOldestFirst) {
  const std::string dir = devkit::MakeTempDir("ravo-history-");
  const std::string path = HistoryIn(dir);
  base::Result<std::optional<HistoryDb>> none = rates::OpenHistoryToRead(path);
  ASSERT_TRUE(none.Ok()) << none.Error->Text;
  EXPECT_FALSE(none.Value) << "no history yet";

  base::Result<HistoryDb> h = rates::OpenHistoryToWrite(path);
  ASSERT_TRUE(h.Ok()) << h.Error->Text;
  const auto& offices = utilities::kOffices;
  std::vector<StoredReading> batch = {
      Kept(offices[1], kCurrency, 2000, 4.2), Kept(offices[0], kCurrency, 2000, 4.1),
      Kept(offices[0], kOther, 1500, 3.9), Kept(offices[2], kCurrency, 1000, 4.3)};
  // Kept with no number, as a quotation that is no rate is.
  batch.back().Buy = "n/a";
  batch.back().BuyPerUnit = std::nullopt;
  ASSERT_TRUE(rates::StoreReadings(h.Value, batch).Ok());
  // The same reading again is not kept twice.
  ASSERT_TRUE(rates::StoreReadings(h.Value, std::vector{batch[0]}).Ok());

  // Opened again, as another program would.
  base::Result<std::optional<HistoryDb>> again = rates::OpenHistoryToRead(path);
  ASSERT_TRUE(again.Ok() && again.Value);
  auto query = [&](rates::HistoryQuery q) {
    std::vector<std::string> rows;
    const base::Result<void> read = rates::ForEachStored(*again.Value, q, [&](const StoredRow& r) {
      rows.push_back(std::string(r.Office) + "@" + std::to_string(r.ReadAt) +
                     (rates::IsRateText(r.Buy) ? "" : " no number"));
      return true;
    });
    EXPECT_TRUE(read.Ok());
    return rows;
  };
  const std::string a(offices[0].Key), b(offices[1].Key), c(offices[2].Key);
  // At the same time, by office key.
  const std::string first = std::min(a, b), second = std::max(a, b);
  EXPECT_EQ(query({kCurrency, {}, INT64_MIN}),
            (std::vector<std::string>{c + "@1000 no number", first + "@2000", second + "@2000"}));
  EXPECT_EQ(query({kCurrency, {b, c}, INT64_MIN}),
            (std::vector<std::string>{c + "@1000 no number", b + "@2000"}));
  EXPECT_EQ(query({kCurrency, {}, 1001}),
            (std::vector<std::string>{first + "@2000", second + "@2000"}));
  EXPECT_EQ(query({kOther, {}, INT64_MIN}), std::vector<std::string>{a + "@1500"});

  Db db(path);
  EXPECT_EQ(db.Column("PRAGMA user_version"), std::vector<std::string>{"1"});
  EXPECT_EQ(db.Column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  devkit::RemoveTree(dir);
}

// Readings of every office kept with --record, then shown as text, JSON (with the manual's
// fields), CSV and a chart, for one office and from a time on.
TEST(History, RecordedReadingsShownAsTextJsonCsvAndAChart) {
  DemoOffices demo(DEMO_BINARY);
  ASSERT_TRUE(demo.Ready());
  const std::string dir = devkit::MakeTempDir("ravo-history-");
  std::vector<std::string> env = demo.Env;
  env.push_back("XDG_DATA_HOME=" + dir);
  env.push_back("TZ=UTC");

  ToolRun run = RavoRates({"all", kCurrency}, env);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_FALSE(std::filesystem::exists(HistoryIn(dir))) << "kept only with --record";
  run = RavoRates({"history", kCurrency}, env);
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err,
            "ravo-rates: no readings of " + kCurrency + " kept in " + HistoryIn(dir) + "\n");

  ASSERT_EQ(RavoRates({"all", kCurrency, "--record"}, env).Status, 0);
  ASSERT_EQ(RavoRates({std::string(utilities::kOffices[0].Key), kCurrency, "--record"}, env).Status,
            0);
  run = RavoRates({"history", kCurrency}, env);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> lines = LinesOf(run.Out);
  ASSERT_EQ(lines.size(), 1 + utilities::kOffices.size() + 1) << run.Out;
  EXPECT_EQ(lines[0], "time                 office    buy    sell   as quoted");
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_TRUE(std::regex_match(
        lines[i], std::regex("20[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9:]{8}  [a-z]+ +4\\.260  4\\.310  "
                             "[0-9.]+ / [0-9.]+( per 100)?")));
  }

  run = RavoRates(
      {"history", kCurrency, "--json", "--office", std::string(utilities::kOffices[0].Key)}, env);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(run.Out);
  ASSERT_EQ(doc.size(), 2u);
  for (const auto& o : doc) {
    EXPECT_EQ(SchemaMismatch(o, ManPageJsonFields(), true), "") << o.dump();
    EXPECT_EQ(o["office"], utilities::kOffices[0].Key);
    EXPECT_EQ(o["buyPerUnitValue"], 4.26);
    EXPECT_EQ(o["sellPerUnit"], "4.310");
  }

  run = RavoRates({"history", kCurrency, "--csv", "--since", "1h"}, env);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(run.Out.starts_with(
      "fetchedAt,office,currency,buy,sell,quotedPer,buyPerUnit,sellPerUnit\r\n"))
      << run.Out;
  EXPECT_EQ(LinesOf(run.Out).size(), 1 + utilities::kOffices.size() + 1);
  run = RavoRates({"history", kCurrency, "--csv", "--since", "2000-01-01"}, env);
  EXPECT_EQ(LinesOf(run.Out).size(), 1 + utilities::kOffices.size() + 1);
  run = RavoRates({"history", kOther, "--csv"}, env);
  EXPECT_EQ(run.Out, "fetchedAt,office,currency,buy,sell,quotedPer,buyPerUnit,sellPerUnit\r\n");

  const std::string chart = dir + "/chart.png";
  run = RavoRates({"history", kCurrency, "--plot", chart}, env);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  cairo_surface_t* image = cairo_image_surface_create_from_png(chart.c_str());
  EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), rates::kChartWidth);
  EXPECT_EQ(cairo_image_surface_get_height(image), rates::kChartHeight);
  cairo_surface_destroy(image);
  run = RavoRates({"history", kOther, "--plot", dir + "/other.svg"}, env);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "ravo-rates: no readings of " + kOther + " to draw\n");
  devkit::RemoveTree(dir);
}

// `record` keeps every office's reading of the currencies that RAVO_RECORD_CURRENCIES names, in
// any letter case and each once, and of every currency of the table without it.
TEST(History, RecordKeepsTheSetCurrenciesOrEveryOne) {
  DemoOffices demo(DEMO_BINARY);
  ASSERT_TRUE(demo.Ready());
  std::string lowered = kOther;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::set<std::string> every;
  for (const utilities::CurrencyFacts& c : utilities::kCurrencies) every.emplace(c.Code);
  const struct {
    std::optional<std::string> Setting;
    std::set<std::string> Kept;
  } cases[] = {
      {lowered + "," + kCurrency + "," + kOther, {kCurrency, kOther}},
      {std::nullopt, every},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Setting.value_or("(not set)"));
    const std::string dir = devkit::MakeTempDir("ravo-history-");
    std::vector<std::string> env = demo.Env;
    env.push_back("XDG_DATA_HOME=" + dir);
    if (c.Setting) env.push_back("RAVO_RECORD_CURRENCIES=" + *c.Setting);
    const ToolRun run = RavoRates({"record"}, env);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    Db db(HistoryIn(dir));
    const std::vector<std::string> currencies =
        db.Column("SELECT currency FROM reading ORDER BY currency");
    EXPECT_EQ(std::set<std::string>(currencies.begin(), currencies.end()), c.Kept);
    EXPECT_EQ(currencies.size(), c.Kept.size() * utilities::kOffices.size());
    devkit::RemoveTree(dir);
  }
}

// A history that cannot be used: how to make it from a path, and what ravo-rates says of it.
struct Unusable {
  const char* Name;
  std::function<std::unique_ptr<Db>(const std::string& path)> Make;  // a connection to hold
  std::string Message;  // PATH stands for the history's path
};

// `history` and `--record` fail with a line that names the file (the readings are still
// written), and a watch says so once and goes on.
void ExpectAClearFailure(const Unusable& c) {
  SCOPED_TRACE(c.Name);
  auto server = StartOfficeServer([](int n) {
    return PlainOfficePage({{kCurrency, "", 4.0 + n * 0.001, 4.5 + n * 0.001}});
  });
  const std::string office(PlainOffice().Key);
  const std::string url = BaseUrl(*server->Http) + "/";
  const std::string dir = devkit::MakeTempDir("ravo-history-");
  const std::string path = HistoryIn(dir);
  std::filesystem::create_directories(dir + "/ravo");
  const std::unique_ptr<Db> held = c.Make(path);
  std::string message = c.Message;
  message.replace(message.find("PATH"), 4, path);
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + dir, HostSettingFor(*server)};

  ToolRun run = RavoRates({"history", kCurrency}, env);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "ravo-rates: " + message + "\n");
  EXPECT_EQ(run.Out, "");

  run = RavoRates({office, kCurrency, "--url", url, "--record"}, env);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "ravo-rates: " + message + "\n");
  EXPECT_TRUE(run.Out.starts_with("buy ")) << run.Out;

  // Two readings, two lines; one word about the history.
  RatesProcess watch = StartRavoRates(WatchArgs(kCurrency, {"--every", "100ms"}), env);
  EXPECT_TRUE(devkit::ReadLine(watch.Proc, 10s));
  EXPECT_TRUE(devkit::ReadLine(watch.Proc, 10s));
  devkit::Stop(watch.Proc, SIGTERM);
  EXPECT_EQ(watch.Err(),
            "ravo-rates: " + message +
                "; the watch goes on, shows its readings without keeping them, and keeps them "
                "again as soon as the history can be written\n");
  Finish(watch);
  devkit::RemoveTree(dir);
}

// The chart is drawn by a module that the program loads from beside its own file: a copy of the
// program without it says so and writes no chart, and a reading needs no module.
TEST(History, AProgramWithoutItsChartModuleSaysSoAndStillReads) {
  const std::string dir = devkit::MakeTempDir("ravo-no-module-");
  const std::string program = dir + "/bin/ravo-rates";
  std::filesystem::create_directories(dir + "/bin");
  std::filesystem::copy_file(RAVO_RATES_BIN, program);
  auto run = [&](std::vector<std::string> args) {
    devkit::Launch launch;
    launch.Argv = {program};
    launch.Argv.insert(launch.Argv.end(), args.begin(), args.end());
    launch.Env = {"XDG_CONFIG_HOME=" + dir, "XDG_DATA_HOME=" + dir + "/data"};
    launch.Out = devkit::Sink::File;
    launch.OutFile = dir + "/out";
    launch.Err = devkit::Sink::File;
    launch.ErrFile = dir + "/err";
    return ToolRun{devkit::RunToEnd(launch).value_or(-1), devkit::ReadFile(dir + "/out"),
                   devkit::ReadFile(dir + "/err")};
  };
  const ToolRun plotted = run({"history", kCurrency, "--plot", dir + "/eur.png"});
  EXPECT_EQ(plotted.Status, 1);
  EXPECT_TRUE(plotted.Err.starts_with("ravo-rates: cannot load the chart module: ")) << plotted.Err;
  EXPECT_NE(plotted.Err.find("ravo-rates-chart.so"), std::string::npos) << plotted.Err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/eur.png"));

  const std::unique_ptr<HttpServer> office =
      ServePage(PlainOfficePage({{kCurrency, "", 4.25, 4.35}}));
  const ToolRun read =
      run({std::string(PlainOffice().Key), kCurrency, "--url", BaseUrl(*office) + "/"});
  EXPECT_EQ(read.Status, 0) << read.Err;
  StopHttpServer(*office);
  devkit::RemoveTree(dir);
}

TEST(History, ADamagedOrForeignOrNewerHistoryIsAClearFailure) {
  const Unusable cases[] = {
      {"damaged",
       [](const std::string& path) {
         devkit::WriteFile(path, std::string(8192, 'x'));
         return nullptr;
       },
       "cannot open the history PATH: file is not a database"},
      {"someone else's",
       [](const std::string& path) {
         Db(path).Exec("CREATE TABLE notes (text TEXT)");
         return nullptr;
       },
       "the file PATH is an SQLite database but no history of ravo-rates: it holds other "
       "tables"},
      {"newer",
       [](const std::string& path) {
         Db(path).Exec("PRAGMA user_version = 2");
         return nullptr;
       },
       "the history PATH has version 2, newer than this ravo-rates knows (1): use a newer "
       "ravo-rates"},
  };
  for (const Unusable& c : cases) ExpectAClearFailure(c);
}

// Another program holds the history for itself longer than a writer waits (each command waits
// that long once: some seconds).
TEST(History, ALockedHistoryIsAClearFailure) {
  ExpectAClearFailure({"locked",
                       [](const std::string& path) {
                         EXPECT_TRUE(rates::OpenHistoryToWrite(path).Ok());
                         auto db = std::make_unique<Db>(path);
                         EXPECT_TRUE(db->Exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE"));
                         return db;
                       },
                       "cannot open the history PATH: database is locked"});
}

// A folder that the user may not write: the history cannot be made there, which --record and a
// watch say; `history` finds none.
TEST(History, AFolderThatCannotBeWritten) {
  auto server = StartOfficeServer([](int n) {
    return PlainOfficePage({{kCurrency, "", 4.0 + n * 0.001, 4.5 + n * 0.001}});
  });
  const std::string dir = devkit::MakeTempDir("ravo-history-");
  chmod(dir.c_str(), 0555);
  // Root writes every folder: the commands run as nobody then.
  const std::vector<std::string> asNobody =
      geteuid() == 0 ? std::vector<std::string>{"setpriv", "--reuid=nobody", "--regid=nogroup",
                                                "--clear-groups"}
                     : std::vector<std::string>{};
  const std::string message =
      "cannot make the folder " + dir + "/ravo for the history: " + "Permission denied";
  // The folder serves as the settings' folder too, which nobody may read (and holds none).
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + dir, "XDG_CONFIG_HOME=" + dir,
                                        HostSettingFor(*server)};
  const std::string office(PlainOffice().Key);

  ToolRun run = RavoRates({office, kCurrency, "--record"}, env, asNobody);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "ravo-rates: " + message + "\n");
  EXPECT_TRUE(run.Out.starts_with("buy ")) << run.Out;

  run = RavoRates({"history", kCurrency}, env, asNobody);
  EXPECT_EQ(run.Status, 0) << run.Err;

  RatesProcess watch = StartRavoRates(WatchArgs(kCurrency, {"--every", "100ms"}), env, asNobody);
  EXPECT_TRUE(devkit::ReadLine(watch.Proc, 10s));
  EXPECT_TRUE(devkit::ReadLine(watch.Proc, 10s));
  devkit::Stop(watch.Proc, SIGTERM);
  EXPECT_EQ(watch.Err(),
            "ravo-rates: " + message +
                "; the watch goes on, shows its readings without keeping them, and keeps them "
                "again as soon as the history can be written\n");
  Finish(watch);
  chmod(dir.c_str(), 0755);
  devkit::RemoveTree(dir);
  StopOfficeServer(*server);
}

// The sell rates that the lines of a watch's JSON Lines report.
std::vector<std::string> SellsOf(const std::vector<std::string>& lines) {
  std::vector<std::string> sells;
  for (const std::string& line : lines) sells.push_back(nlohmann::json::parse(line)["sell"]);
  return sells;
}

// Every line a watch has written, up to its end.
std::vector<std::string> RestOf(RatesProcess& p) {
  std::vector<std::string> lines;
  while (const std::optional<std::string> line = devkit::ReadLine(p.Proc, 5s))
    lines.push_back(*line);
  return lines;
}

// An office whose rates change with every request, so that a watch writes every reading.
std::unique_ptr<OfficeServer> EverChanging() {
  return StartOfficeServer([](int n) {
    std::vector<demo::CurrencyRate> rates;
    for (const utilities::CurrencyFacts& c : utilities::kCurrencies)
      rates.push_back({std::string(c.Code), "", 3.0 + n * 0.0001, 5.0 + n * 0.0001});
    return PlainOfficePage(rates);
  });
}

// Killed at any moment, even in the middle of a write, a watch loses no reading that it wrote
// out, and leaves a history that opens and is whole.
TEST(History, AKilledWatchLosesNoReadingItShowed) {
  auto server = EverChanging();
  const std::string dir = devkit::MakeTempDir("ravo-history-");
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + dir, HostSettingFor(*server)};
  std::mt19937 random(std::random_device{}());
  std::set<std::string> shown;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    RatesProcess watch = StartRavoRates(WatchArgs(kCurrency, {"--every", "5ms", "--json"}), env);
    const int lines = std::uniform_int_distribution(3, 30)(random);
    std::vector<std::string> read;
    for (int i = 0; i < lines; ++i) {
      const std::optional<std::string> line = devkit::ReadLine(watch.Proc, 10s);
      ASSERT_TRUE(line) << watch.Err();
      read.push_back(*line);
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution(0, 5000)(random)));
    kill(watch.Proc.Pid, SIGKILL);
    // What it wrote up to its end, read or not yet.
    EXPECT_EQ(devkit::Wait(watch.Proc, 10s), 128 + SIGKILL);
    for (const std::string& sell : SellsOf(read)) shown.insert(sell);
    for (const std::string& sell : SellsOf(RestOf(watch))) shown.insert(sell);
    Finish(watch);
  }
  ASSERT_GE(shown.size(), 4u);
  Db db(HistoryIn(dir));
  EXPECT_EQ(db.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  const std::vector<std::string> kept = db.Column("SELECT sell FROM reading");
  const std::set<std::string> keptSet(kept.begin(), kept.end());
  for (const std::string& sell : shown) EXPECT_TRUE(keptSet.count(sell)) << sell << " was lost";
  EXPECT_EQ(RavoRates({"history", kCurrency, "--csv"}, env).Status, 0);
  devkit::RemoveTree(dir);
  StopOfficeServer(*server);
}

// Two watches, of two currencies, write into one history at the same time: each keeps every
// reading that it showed, and only those.
TEST(History, TwoWatchesWritingAtOnceLoseNothing) {
  auto server = EverChanging();
  const std::string dir = devkit::MakeTempDir("ravo-history-");
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + dir, HostSettingFor(*server)};
  RatesProcess first = StartRavoRates(WatchArgs(kCurrency, {"--every", "5ms", "--json"}), env);
  RatesProcess second = StartRavoRates(WatchArgs(kOther, {"--every", "5ms", "--json"}), env);
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(devkit::ReadLine(first.Proc, 10s)) << first.Err();
    ASSERT_TRUE(devkit::ReadLine(second.Proc, 10s)) << second.Err();
  }
  kill(first.Proc.Pid, SIGTERM);
  kill(second.Proc.Pid, SIGTERM);
  // The lines not read yet are in the pipes; the 40 read ones were each a reading too.
  const size_t firstShown = 40 + RestOf(first).size();
  const size_t secondShown = 40 + RestOf(second).size();
  EXPECT_EQ(devkit::Wait(first.Proc, 10s), 128 + SIGTERM);
  EXPECT_EQ(devkit::Wait(second.Proc, 10s), 128 + SIGTERM);
  EXPECT_EQ(first.Err() + second.Err(), "");
  Db db(HistoryIn(dir));
  // Every reading shown was kept: a reading is kept before its line is written, so the stop may
  // come between the two for the one reading in flight, which is then kept but not shown.
  const auto kept = [&](const std::string& currency) {
    return static_cast<size_t>(std::stoul(
        db.Column("SELECT count(*) FROM reading WHERE currency = '" + currency + "'").at(0)));
  };
  EXPECT_GE(kept(kCurrency), firstShown);
  EXPECT_LE(kept(kCurrency), firstShown + 1);
  EXPECT_GE(kept(kOther), secondShown);
  EXPECT_LE(kept(kOther), secondShown + 1);
  Finish(first);
  Finish(second);
  devkit::RemoveTree(dir);
  StopOfficeServer(*server);
}

// A watch keeps every reading, also those that change nothing and so write no line.
TEST(History, AWatchKeepsEveryReading) {
  auto server = StartOfficeServer([](int) {
    return PlainOfficePage({{kCurrency, "", 4.26, 4.31}});
  });
  const std::string dir = devkit::MakeTempDir("ravo-history-");
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + dir, HostSettingFor(*server)};
  RatesProcess watch = StartRavoRates(WatchArgs(kCurrency, {"--every", "20ms"}), env);
  ASSERT_TRUE(devkit::ReadLine(watch.Proc, 10s));
  for (int i = 0; i < 500 &&
                  [&] {
                    std::lock_guard lock(server->Mu);
                    return server->Requests < 6;
                  }();
       ++i)
    std::this_thread::sleep_for(10ms);
  devkit::Stop(watch.Proc, SIGTERM);
  EXPECT_EQ(RestOf(watch).size(), 0u) << "the rates never changed";
  const int requests = [&] {
    std::lock_guard lock(server->Mu);
    return server->Requests;
  }();
  Db db(HistoryIn(dir));
  const int kept = std::stoi(db.Column("SELECT count(*) FROM reading").at(0));
  // A read that the stop cut short is not kept.
  EXPECT_GE(kept, requests - 1);
  EXPECT_LE(kept, requests);
  EXPECT_GE(kept, 5);
  Finish(watch);
  devkit::RemoveTree(dir);
  StopOfficeServer(*server);
}

}  // namespace
}  // namespace ravo::testing
