// The history as a hostile file on the user's disk, or a signal at a bad moment, would have it:
// SQL planted in it (triggers, views, extra tables, columns and indexes, odd versions), pipes at
// its path, rows that ravo-rates never writes, a lock held while a reading waits to be shown or
// a watch is asked to stop, folders that may not be written; and what its CSV and text tables
// make of texts that a spreadsheet or a terminal would misread.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "history.h"
#include "history_output.h"
#include "ravo/utilities/currencies.h"
#include "support/wait.h"
#include "tools/history_db.h"
#include "tools/rates_support.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;

const std::string kCurrency(utilities::kCurrencies[0].Code);

// A folder for a history, with a host setting for an office on loopback that quotes `buy` and
// `sell`, and the history's path; removed at the end.
struct Place {
  std::string Dir;
  std::string Path;
  std::unique_ptr<OfficeServer> Office;
  std::vector<std::string> Env;
  Place(std::string buy = "4.2600", std::string sell = "4.3100") {
    Dir = devkit::MakeTempDir("ravo-hostile-history-");
    Path = HistoryIn(Dir);
    std::filesystem::create_directories(Dir + "/ravo");
    Office = StartOfficeServer([=](int) { return PlainOfficePageQuoting(kCurrency, buy, sell); });
    Env = {"XDG_DATA_HOME=" + Dir, HostSettingFor(*Office), "TZ=UTC"};
  }
  ~Place() {
    chmod(Dir.c_str(), 0755);
    chmod((Dir + "/ravo").c_str(), 0755);
    StopOfficeServer(*Office);
    devkit::RemoveTree(Dir);
  }
  std::vector<std::string> Record() const {
    return {std::string(PlainOffice().Key), kCurrency, "--record"};
  }
};

// A history as this ravo-rates makes it, with one reading in it.
void MakeHistory(const Place& p) {
  const ToolRun run = RavoRates(p.Record(), p.Env);
  ASSERT_EQ(run.Status, 0) << run.Err;
}

// Planted SQL never runs and never passes: the history is refused, with a line that names the
// file, by `history` and by `--record` (whose reading is still shown), and a trigger that loops
// for ever freezes nothing.
TEST(HostileHistory, ASchemaOtherThanTheOneItMakesIsRefused) {
  const struct {
    const char* Name;
    const char* Sql;
    const char* Message;  // after "the history PATH "
  } cases[] = {
      {"a trigger that rewrites the rates",
       "CREATE TRIGGER t AFTER INSERT ON reading BEGIN UPDATE reading SET sell = '1.00', "
       "sell_per_unit = 0.01 WHERE read_at = NEW.read_at; END",
       "is not as this ravo-rates makes it: it holds the trigger \"t\""},
      {"a trigger that adds a reading",
       "CREATE TRIGGER more AFTER INSERT ON reading WHEN NEW.office <> 'x' BEGIN INSERT INTO "
       "reading VALUES (NEW.currency, NEW.read_at + 1, 'x', '1', '1', 1, 1, 1); END",
       "is not as this ravo-rates makes it: it holds the trigger \"more\""},
      {"a trigger that loops for ever",
       "CREATE TRIGGER spin AFTER INSERT ON reading BEGIN SELECT count(*) FROM (WITH RECURSIVE "
       "c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c); END",
       "is not as this ravo-rates makes it: it holds the trigger \"spin\""},
      {"a view", "CREATE VIEW cheap AS SELECT * FROM reading",
       "is not as this ravo-rates makes it: it holds the view \"cheap\""},
      {"another table", "CREATE TABLE notes (text TEXT)",
       "is not as this ravo-rates makes it: it holds the table \"notes\""},
      {"an index", "CREATE INDEX by_office ON reading (office)",
       "is not as this ravo-rates makes it: it holds the index \"by_office\""},
      {"another column", "ALTER TABLE reading ADD COLUMN note TEXT",
       "is not as this ravo-rates makes it: its table reading is not the one it makes"},
      {"no table", "DROP TABLE reading",
       "is not as this ravo-rates makes it: it has no table reading"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Place p;
    MakeHistory(p);
    ASSERT_TRUE(Db(p.Path).Exec(c.Sql));
    const std::string line = "ravo-rates: the history " + p.Path + " " + c.Message + "\n";
    ToolRun run = RavoRates(p.Record(), p.Env, {}, 20s);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, line);
    EXPECT_TRUE(run.Out.starts_with("buy ")) << run.Out;
    run = RavoRates({"history", kCurrency}, p.Env, {}, 20s);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, line);
    EXPECT_EQ(run.Out, "");
    // Nothing planted ran: the one reading kept before, as it was.
    if (std::string_view(c.Sql).starts_with("DROP")) continue;
    Db db(p.Path);
    EXPECT_EQ(db.Column("SELECT sell FROM reading"), std::vector<std::string>{"4.3100"});
  }
}

// A history whose user_version is no version of ravo-rates' is someone else's.
TEST(HostileHistory, AVersionBelowZeroIsSomeoneElses) {
  const Place p;
  MakeHistory(p);
  ASSERT_TRUE(Db(p.Path).Exec("PRAGMA user_version = -1"));
  const ToolRun run = RavoRates({"history", kCurrency}, p.Env);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "ravo-rates: the file " + p.Path +
                         " is an SQLite database but no history of ravo-rates: its user_version "
                         "is -1\n");
}

// The connection is made as SQLite advises for files from elsewhere.
TEST(HostileHistory, OpenedWithTheDefensiveSettings) {
  const Place p;
  base::Result<rates::HistoryDb> h = rates::OpenHistoryToWrite(p.Path);
  ASSERT_TRUE(h.Ok()) << h.Error->Text;
  for (const int setting : {SQLITE_DBCONFIG_DEFENSIVE, SQLITE_DBCONFIG_TRUSTED_SCHEMA,
                            SQLITE_DBCONFIG_ENABLE_TRIGGER, SQLITE_DBCONFIG_ENABLE_VIEW}) {
    int on = -1;
    sqlite3_db_config(h.Value.Db.get(), setting, -1, &on);
    EXPECT_EQ(on, setting == SQLITE_DBCONFIG_DEFENSIVE ? 1 : 0) << setting;
  }
}

// A pipe at the history's path (or a link to one) is refused at once, never waited for.
TEST(HostileHistory, APipeAtItsPathIsRefusedAtOnce) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link to a pipe" : "a pipe");
    const Place p;
    const std::string pipe = link ? p.Dir + "/elsewhere" : p.Path;
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    if (link) std::filesystem::create_symlink(pipe, p.Path);
    // SQLite opens where the link leads: the message names that.
    const std::string line = "ravo-rates: cannot open the history " + p.Path + ": " +
                             (link ? pipe : std::string("it")) + " is not a regular file\n";
    ToolRun run = RavoRates({"history", kCurrency}, p.Env, {}, 10s);
    EXPECT_EQ(run.Status, 1) << "-1: it hung";
    EXPECT_EQ(run.Err, line);
    run = RavoRates(p.Record(), p.Env, {}, 10s);
    EXPECT_EQ(run.Status, 1) << "-1: it hung";
    EXPECT_EQ(run.Err, line);
    EXPECT_TRUE(run.Out.starts_with("buy ")) << run.Out;
  }
}

// A reading is kept before it is shown: a `--record` that waits for another program's lock
// shows nothing until the reading is in the history.
TEST(HostileHistory, ARecordedReadingIsKeptBeforeItIsShown) {
  const Place p;
  MakeHistory(p);
  auto held = std::make_unique<Db>(p.Path);
  ASSERT_TRUE(held->Exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE"));
  RatesProcess run = StartRavoRates(p.Record(), p.Env);
  // The reading takes some milliseconds; the wait for the lock up to two seconds.
  EXPECT_EQ(devkit::ReadLine(run.Proc, 1200ms), std::nullopt) << "shown before it was kept";
  held.reset();
  const std::optional<std::string> line = devkit::ReadLine(run.Proc, 10s);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->starts_with("buy ")) << *line;
  EXPECT_EQ(devkit::Wait(run.Proc, 10s), 0) << run.Err();
  EXPECT_EQ(Db(p.Path).Column("SELECT count(*) FROM reading"), std::vector<std::string>{"2"});
  Finish(run);
}

// SIGINT and SIGTERM end a watch within a second while it waits for the history: a lock that
// another program holds for good.
TEST(HostileHistory, AStopEndsAWatchThatWaitsForTheHistory) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    const Place p;
    MakeHistory(p);
    Db held(p.Path);
    ASSERT_TRUE(held.Exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE"));
    RatesProcess watch = StartRavoRates(
        {"watch", kCurrency, "--office", std::string(PlainOffice().Key), "--every", "100ms"},
        p.Env);
    // Its first reading has come and it waits for the lock: within its two seconds.
    WaitFor(
        [&] {
          std::lock_guard lock(p.Office->Mu);
          return p.Office->Requests != 0;
        },
        5s);
    std::this_thread::sleep_for(200ms);
    kill(watch.Proc.Pid, signal);
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(devkit::Wait(watch.Proc, 10s), 128 + signal);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s);
    EXPECT_EQ(watch.Err(), "") << "a stop is no failure of the history";
    EXPECT_EQ(devkit::ReadLine(watch.Proc, 100ms), std::nullopt) << "a reading not kept shown";
    Finish(watch);
  }
}

// A watch whose history is locked for a while says what it does, and that it keeps its
// readings again once it can.
TEST(HostileHistory, AWatchSaysWhenItKeepsItsReadingsAgain) {
  const Place p;
  MakeHistory(p);
  auto held = std::make_unique<Db>(p.Path);
  ASSERT_TRUE(held->Exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE"));
  RatesProcess watch = StartRavoRates(
      {"watch", kCurrency, "--office", std::string(PlainOffice().Key), "--every", "100ms"}, p.Env);
  ASSERT_TRUE(devkit::ReadLine(watch.Proc, 10s)) << watch.Err();
  held.reset();
  // The next readings are kept; the rates never change, so no line says so.
  WaitFor(
      [&] {
        return Db(p.Path).Column("SELECT count(*) FROM reading") != std::vector<std::string>{"1"};
      },
      10s);
  std::this_thread::sleep_for(300ms);
  devkit::Stop(watch.Proc, SIGTERM);
  EXPECT_EQ(watch.Err(), "ravo-rates: cannot open the history " + p.Path +
                             ": database is locked; the watch goes on, shows its readings "
                             "without keeping them, and keeps them again as soon as the history "
                             "can be written\n"
                             "ravo-rates: the history " +
                             p.Path + " can be written again: the watch keeps its readings\n");
  EXPECT_GT(std::stoi(Db(p.Path).Column("SELECT count(*) FROM reading").at(0)), 1);
  Finish(watch);
}

// What a spreadsheet would run as a formula is written as text: a ' before it, in quotes.
TEST(HostileHistory, CsvCellsThatReadAsFormulasAreWrittenAsText) {
  const struct {
    std::string Buy, Sell;
    std::string Cells;  // buy and sell as the CSV writes them
  } cases[] = {
      {"=1+1", "=HYPERLINK(\"http://x\",\"y\")",
       "\"'=1+1\",\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"@SUM(1)", "+1", "\"'@SUM(1)\",\"'+1\""},
      {"-4.25", "4.31", "\"'-4.25\",4.31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Buy);
    const Place p(c.Buy, c.Sell);
    ToolRun run = RavoRates(p.Record(), p.Env);
    EXPECT_EQ(run.Status, 1) << "no rates: " << run.Err;
    run = RavoRates({"history", kCurrency, "--csv"}, p.Env);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> lines = LinesOf(run.Out);
    ASSERT_EQ(lines.size(), 2u) << run.Out;
    std::string cells = ",";
    cells.append(PlainOffice().Key).append(",").append(kCurrency).append(",").append(c.Cells);
    cells.append(",1,,\r");
    EXPECT_NE(lines[1].find(cells), std::string::npos) << lines[1];
  }
  // A tab or a carriage return before a formula never reaches the file raw: it is escaped.
  std::string cells;
  rates::AppendCsvField(cells, "\t=1");
  rates::AppendCsvField(cells, "\r-1");
  EXPECT_EQ(cells, "\\x09=1\\x0d-1");
}

// Times past 2262 mean what they say, the program's own format reads back, and a kept time or
// number that the program never writes is refused or left out, never bent.
TEST(HostileHistory, TimesAndNumbersOutOfRange) {
  const Place p;
  MakeHistory(p);
  for (const char* since : {"2262-04-12", "2300-01-01", "3000-01-01", "9999-12-31"}) {
    SCOPED_TRACE(since);
    const ToolRun run = RavoRates({"history", kCurrency, "--csv", "--since", since}, p.Env);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(LinesOf(run.Out).size(), 1u) << "readings from the future: " << run.Out;
  }
  // The time of the kept reading, as `history --json` writes it, reads back as a start.
  ToolRun run = RavoRates({"history", kCurrency, "--json"}, p.Env);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string at = nlohmann::json::parse(run.Out).at(0).at("fetchedAt");
  for (const std::string& since : {at, at.substr(0, 19) + "+00:00"}) {
    run = RavoRates({"history", kCurrency, "--csv", "--since", since}, p.Env);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(LinesOf(run.Out).size(), 2u) << since;
  }

  // A kept infinity beside a quotation: the JSON holds numbers judged from the quotation.
  Db db(p.Path);
  ASSERT_TRUE(db.Exec("UPDATE reading SET sell_per_unit = 1e999, buy = '-0'"));
  run = RavoRates({"history", kCurrency, "--json"}, p.Env);
  ASSERT_EQ(run.Status, 0) << run.Err;
  ASSERT_TRUE(nlohmann::json::accept(run.Out)) << run.Out;
  const nlohmann::json row = nlohmann::json::parse(run.Out).at(0);
  EXPECT_TRUE(row["buyPerUnitValue"].is_null()) << row;
  EXPECT_TRUE(row["sellPerUnitValue"].is_null()) << row << " (both sides or neither)";
  // "-0" is no rate: the text table shows none, not "-0.000".
  run = RavoRates({"history", kCurrency}, p.Env);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("  -      -      -0 / 4.3100\n"), std::string::npos) << run.Out;

  // A reading from the year 10000, or quoted per -1 units: never written by ravo-rates.
  ASSERT_TRUE(db.Exec("UPDATE reading SET buy = '4.2600', read_at = 253402300800000000"));
  run = RavoRates({"history", kCurrency}, p.Env);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "ravo-rates: the history " + p.Path +
                         " holds a reading that ravo-rates never keeps: its time "
                         "(253402300800000000 microseconds since 1970) is outside the years 0000 "
                         "to 9999\n");
  ASSERT_TRUE(db.Exec("UPDATE reading SET read_at = 1, quoted_per = -1"));
  run = RavoRates({"history", kCurrency}, p.Env);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "ravo-rates: the history " + p.Path +
                         " holds a reading that ravo-rates never keeps: its quotation is per -1 "
                         "units\n");
}

// A long rate pushes the next column on instead of running into it.
TEST(HostileHistory, ALongRateKeepsItsColumnApart) {
  const Place p("425000.0000", "4.3100");
  MakeHistory(p);
  const ToolRun run = RavoRates({"history", kCurrency}, p.Env);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("  425000.000  4.310  425000.0000 / 4.3100\n"), std::string::npos)
      << run.Out;
}

// Folders that may not be written: the message says what stands in the way.
TEST(HostileHistory, FoldersThatMayNotBeWrittenAreNamedForWhatTheyAre) {
  if (geteuid() != 0 && access("/", W_OK) == 0) GTEST_SKIP() << "needs a user that folders stop";
  // Root writes every folder: the commands run as nobody then.
  const std::vector<std::string> asNobody =
      geteuid() == 0 ? std::vector<std::string>{"setpriv", "--reuid=nobody", "--regid=nogroup",
                                                "--clear-groups"}
                     : std::vector<std::string>{};
  const Place p;
  chmod(p.Dir.c_str(), 0777);
  chmod((p.Dir + "/ravo").c_str(), 0777);
  std::vector<std::string> env = p.Env;
  env.push_back("XDG_CONFIG_HOME=/nonexistent");
  ToolRun run = RavoRates(p.Record(), env, asNobody);
  ASSERT_EQ(run.Status, 0) << run.Err;

  // The history's own folder may not be written: reading it, SQLite needs a file beside it.
  chmod((p.Dir + "/ravo").c_str(), 0555);
  run = RavoRates({"history", kCurrency}, env, asNobody);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "ravo-rates: cannot read the history " + p.Path + ": its folder " + p.Dir +
                         "/ravo may not be written, and SQLite must make " + p.Path +
                         "-shm there to read a history in WAL mode\n");

  // No history yet in a folder that may not be written: the reason is the permission.
  std::filesystem::remove(p.Path);
  run = RavoRates(p.Record(), env, asNobody);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "ravo-rates: cannot open the history " + p.Path + ": Permission denied\n");
}

}  // namespace
}  // namespace ravo::testing
