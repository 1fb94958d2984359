// `ravo-rates watch` run as a program against an office on loopback whose rates the test moves:
// its lines, its thresholds (met at once, met later, never met and stopped), Ctrl+C and SIGTERM
// also in the middle of a read, a reader that goes away, an office that never answers beside
// one that does, an interval too short for real offices, and its idleness between reads.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "ravo/utilities/currencies.h"
#include "support/raw_server.h"
#include "tools/notification_server.h"
#include "tools/rates_support.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RAVO_THREAD_SANITIZER 1
#endif
#endif
#if defined(RAVO_THREAD_SANITIZER) || defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

const std::string kCurrency(utilities::kCurrencies[0].Code);

// The plain office on loopback quoting `kCurrency` at sell rates that `sells` lists for the
// requests one after another (the last one for every request after them), a buy rate 0.05 below.
std::unique_ptr<OfficeServer> Selling(std::vector<double> sells) {
  return StartOfficeServer([sells](int request) {
    const double sell = sells[std::min<size_t>(size_t(request), sells.size() - 1)];
    return PlainOfficePage({{kCurrency, "", sell - 0.05, sell}});
  });
}

std::vector<std::string> Watch(const std::vector<std::string>& options) {
  std::vector<std::string> args{"watch", kCurrency, "--office", std::string(PlainOffice().Key)};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

// The lines the watch writes until `count` have come (or 10 s have passed).
std::vector<std::string> Lines(RatesProcess& p, size_t count) {
  std::vector<std::string> lines;
  while (lines.size() < count) {
    const std::optional<std::string> line = devkit::ReadLine(p.Proc, 10s);
    if (!line) break;
    lines.push_back(*line);
  }
  return lines;
}

// "2026-01-05 14:03:05  supersam  buy 4.260  sell 4.310  as quoted 4.2600 / 4.3100", for the
// plain office; the time is left out.
std::string LineAfterTime(const std::string& line) {
  return line.size() > 21 ? line.substr(21) : line;
}

TEST(Watch, EndsWithStatusZeroOnceAThresholdIsMet) {
  const std::string office(PlainOffice().Key);
  const std::string padded = office + std::string(10 - office.size(), ' ');
  const struct {
    const char* Name;
    std::vector<double> Sells;
    std::vector<std::string> Threshold;
    int Requests;
    std::vector<std::string> Lines;  // after their times
  } cases[] = {
      {"met at once",
       {4.31},
       {"--sell-below", "4.35"},
       1,
       {padded + "buy 4.260  sell 4.310  as quoted 4.2600 / 4.3100",
        office + " sells at 4.310, below 4.35"}},
      // Unchanged rates write no line; the third read meets the threshold.
      {"met later",
       {4.31, 4.31, 4.20},
       {"--sell-below", "4,25"},
       3,
       {padded + "buy 4.260  sell 4.310  as quoted 4.2600 / 4.3100",
        padded + "buy 4.150  sell 4.200  as quoted 4.1500 / 4.2000",
        office + " sells at 4.200, below 4.25"}},
      {"buying above",
       {4.31, 4.40},
       {"--buy-above", "4.3"},
       2,
       {padded + "buy 4.260  sell 4.310  as quoted 4.2600 / 4.3100",
        padded + "buy 4.350  sell 4.400  as quoted 4.3500 / 4.4000",
        office + " buys at 4.350, above 4.3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto server = Selling(c.Sells);
    std::vector<std::string> options{"--every", "100ms"};
    options.insert(options.end(), c.Threshold.begin(), c.Threshold.end());
    RatesProcess p = StartRavoRates(Watch(options), {HostSettingFor(*server)});
    const std::vector<std::string> lines = Lines(p, c.Lines.size() + 1);
    EXPECT_EQ(devkit::Wait(p.Proc, 10s), 0) << p.Err();
    EXPECT_EQ(p.Err(), "");
    ASSERT_EQ(lines.size(), c.Lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(LineAfterTime(lines[i]), c.Lines[i]);
    EXPECT_EQ(server->Requests, c.Requests);
    StopOfficeServer(*server);
    Finish(p);
  }
}

// With --repeat a watch goes on and tells each new crossing once, with --notify also on the
// desktop, through a notification server on a private session bus; without a server it says so
// once and goes on.
TEST(Watch, RepeatsAndNotifiesEachNewCrossing) {
  NotificationServer notifications;
  StartNotificationServer(notifications);
  const std::string office(PlainOffice().Key);
  auto server = Selling({4.31, 4.20, 4.20, 4.31, 4.19});
  const std::string bus = "DBUS_SESSION_BUS_ADDRESS=" + notifications.Bus.Address;
  RatesProcess p =
      StartRavoRates(Watch({"--every", "100ms", "--sell-below", "4.25", "--repeat", "--notify"}),
                     {HostSettingFor(*server), bus});
  std::vector<std::string> told;
  for (int i = 0; i < 12 && told.size() < 2; ++i) {
    const std::optional<std::string> line = devkit::ReadLine(p.Proc, 10s);
    if (!line) break;
    if (line->find(" below ") != std::string::npos) told.push_back(LineAfterTime(*line));
  }
  kill(p.Proc.Pid, SIGTERM);
  EXPECT_EQ(devkit::Wait(p.Proc, 10s), 128 + SIGTERM);
  EXPECT_EQ(told, (std::vector<std::string>{office + " sells at 4.200, below 4.25",
                                            office + " sells at 4.190, below 4.25"}))
      << "the second 4.20 is no new crossing";
  EXPECT_EQ(p.Err(), "");
  const std::vector<ShownNotification> shown = ShownSoFar(notifications);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].App, "ravo-rates");
  EXPECT_EQ(shown[0].Summary, "ravo-rates: " + kCurrency);
  EXPECT_EQ(shown[1].Body, office + " sells at 4.190, below 4.25");
  Finish(p);
  StopNotificationServer(notifications);

  // No server on the bus: said once, and the watch still ends at its threshold.
  RatesProcess alone =
      StartRavoRates(Watch({"--every", "100ms", "--sell-below", "4.25", "--notify"}),
                     {HostSettingFor(*server), "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"});
  EXPECT_EQ(devkit::Wait(alone.Proc, 10s), 0);
  EXPECT_NE(alone.Err().find("ravo-rates: cannot show a desktop notification: "), std::string::npos)
      << alone.Err();
  StopOfficeServer(*server);
  Finish(alone);
}

// Quotations that are no rates never meet a threshold, however low they read: the watch goes on
// until a rate does.
TEST(Watch, AQuotationThatIsNoRateNeverMeetsAThreshold) {
  const std::vector<std::string> sells = {"0", "-1", "-0", "4.25e-3", "4,31e-1", "0.00", "3.9000"};
  auto server = StartOfficeServer([&](int request) {
    return PlainOfficePageQuoting(kCurrency, "3.8500",
                                  sells[std::min<size_t>(size_t(request), sells.size() - 1)]);
  });
  RatesProcess p =
      StartRavoRates(Watch({"--every", "100ms", "--sell-below", "4.0"}), {HostSettingFor(*server)});
  const std::vector<std::string> lines = Lines(p, sells.size() + 2);
  EXPECT_EQ(devkit::Wait(p.Proc, 10s), 0) << p.Err();
  EXPECT_EQ(server->Requests, static_cast<int>(sells.size())) << "it ended at a rate only";
  ASSERT_EQ(lines.size(), sells.size() + 1);
  const std::string office(PlainOffice().Key);
  EXPECT_EQ(LineAfterTime(lines[0]),
            office + std::string(10 - office.size(), ' ') + "buy -  sell -  as quoted 3.8500 / 0");
  EXPECT_EQ(LineAfterTime(lines.back()), office + " sells at 3.900, below 4");
  StopOfficeServer(*server);
  Finish(p);
}

// Never met: Ctrl+C and SIGTERM end the watch as those signals end a program, after whole lines:
// between reads, while a page is on its way, and while it waits for a reader that does not read.
TEST(Watch, StopSignalsEndItAtOnceWithWholeLines) {
  enum class When { BetweenReads, InARead, ToASlowReader };
  for (const int signal : {SIGINT, SIGTERM}) {
    for (const When when : {When::BetweenReads, When::InARead, When::ToASlowReader}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " " + std::to_string(int(when)));
      auto server = StartOfficeServer([](int n) {
        return PlainOfficePage({{kCurrency, "", 4.0 + n * 0.01, 4.1 + n * 0.01}});
      });
      const std::string every = when == When::ToASlowReader ? "1ms" : "300ms";
      RatesProcess p = StartRavoRates(Watch({"--every", every, "--json", "--sell-below", "1"}),
                                      {HostSettingFor(*server)});
      const std::vector<std::string> lines = Lines(p, 2);
      ASSERT_EQ(lines.size(), 2u) << p.Err();
      if (when == When::InARead) {
        server->Hold = true;
        for (int i = 0; i < 500 && server->Waiting == 0; ++i) std::this_thread::sleep_for(10ms);
        ASSERT_EQ(server->Waiting, 1) << "a read is held";
      }
      if (when == When::ToASlowReader) {
        // Unread lines fill the pipe until the watch waits to write: it reads no more.
        int before = -1, now = 0;
        for (int i = 0; i < 100 && before != now; ++i) {
          before = now;
          std::this_thread::sleep_for(200ms);
          std::lock_guard lock(server->Mu);
          now = server->Requests;
        }
        ASSERT_EQ(before, now) << "the watch still reads";
      }
      // A held read lasts 30 s: the watch ends long before.
      kill(p.Proc.Pid, signal);
      EXPECT_EQ(devkit::Wait(p.Proc, 10s), 128 + signal);
      std::string rest;
      while (const std::optional<std::string> line = devkit::ReadLine(p.Proc, 1s))
        rest += *line + "\n";
      for (const std::string& line : lines) EXPECT_TRUE(nlohmann::json::accept(line)) << line;
      // A line goes into a pipe whole or not at all.
      for (const std::string& line : LinesOf(rest))
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
      EXPECT_EQ(p.Err(), "");
      StopOfficeServer(*server);
      Finish(p);
    }
  }
}

// Its JSON Lines have the fields of the manual page, and a reader that goes away ends the watch
// quietly, whether SIGPIPE ends it or it finds the pipe closed.
TEST(Watch, WritesJsonLinesAndEndsQuietlyWhenItsReaderGoesAway) {
  auto server = StartOfficeServer([](int n) {
    return PlainOfficePage({{kCurrency, "", 4.0 + n * 0.01, 4.5}});
  });
  const std::vector<JsonField> schema = ManPageJsonFields();
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE");
    // A program keeps the ignored SIGPIPE of the shell that starts it.
    const std::vector<std::string> prefix =
        ignored ? std::vector<std::string>{"bash", "-c", "trap '' PIPE; exec \"$0\" \"$@\""}
                : std::vector<std::string>{};
    RatesProcess p =
        StartRavoRates(Watch({"--every", "100ms", "--json"}), {HostSettingFor(*server)}, prefix);
    const std::optional<std::string> line = devkit::ReadLine(p.Proc, 10s);
    ASSERT_TRUE(line) << p.Err();
    EXPECT_EQ(SchemaMismatch(nlohmann::ordered_json::parse(*line), schema), "") << *line;
    close(p.Proc.Out);
    p.Proc.Out = -1;
    EXPECT_EQ(devkit::Wait(p.Proc, 10s), 128 + SIGPIPE);
    EXPECT_EQ(p.Err(), "");
    Finish(p);
  }
  StopOfficeServer(*server);
}

// One office that never answers (its connection accepted, then held until its deadline) holds
// up no other: the fast office's lines keep coming every round while the slow one's reads are
// on their way, in time order, and the slow office's two timeouts are one failure, written once.
TEST(Watch, ASlowOfficeHoldsUpNoOther) {
  const utilities::OfficeFacts& fast = PlainOffice();
  const utilities::OfficeFacts* slow = nullptr;
  for (const utilities::OfficeFacts& o : utilities::kOffices)
    if (&o != &fast && (!slow || o.Deadline < slow->Deadline)) slow = &o;
  ASSERT_NE(slow, nullptr);
  auto server = StartOfficeServer([](int n) {
    return PlainOfficePage({{kCurrency, "", 4.0 + n * 0.001, 4.1 + n * 0.001}});
  });
  auto silent = StartRawServer([](RawServer& s, int) { WaitWhileRunning(s, 60s); });
  const std::string slowHost =
      std::string(slow->HostSetting) + "=127.0.0.1:" + std::to_string(silent->Port);
  const auto start = std::chrono::steady_clock::now();
  RatesProcess p = StartRavoRates({"watch", kCurrency, "--office", std::string(fast.Key),
                                   "--office", std::string(slow->Key), "--every", "1s"},
                                  {HostSettingFor(*server), slowHost});
  // Until the slow office's third read starts: its second has failed and been written.
  struct Seen {
    std::chrono::steady_clock::duration At;
    std::string Line;
  };
  std::vector<Seen> seen;
  while (silent->Accepted < 3 &&
         std::chrono::steady_clock::now() - start < 3 * slow->Deadline + 20s)
    // A limit unlike the rounds' second: ReadLine drops a line begun as its limit passes.
    if (const std::optional<std::string> line = devkit::ReadLine(p.Proc, 5s))
      seen.push_back({std::chrono::steady_clock::now() - start, *line});
  const int reads = silent->Accepted;
  kill(p.Proc.Pid, SIGTERM);
  EXPECT_EQ(devkit::Wait(p.Proc, 10s), 128 + SIGTERM);
  while (const std::optional<std::string> line = devkit::ReadLine(p.Proc, 1s))
    seen.push_back({std::chrono::steady_clock::now() - start, *line});
  EXPECT_EQ(p.Err(), "");
  StopRawServer(*silent);
  StopOfficeServer(*server);
  Finish(p);

  ASSERT_GE(reads, 3) << "the slow office's second read did not end";
  auto of = [](const utilities::OfficeFacts& office) {
    return [&office](const Seen& s) {
      return LineAfterTime(s.Line).starts_with(std::string(office.Key) + " ");
    };
  };
  // The rounds are a second apart; read one after another, each would wait for the slow office.
  const auto late =
      std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.At >= 8s; });
  EXPECT_GE(std::count_if(seen.begin(), late, of(fast)), 3) << "lines within 8 s";
  const auto failed = std::find_if(seen.begin(), seen.end(), of(*slow));
  ASSERT_NE(failed, seen.end()) << "no line of " << slow->Key;
  EXPECT_GE(std::count_if(failed, seen.end(), of(fast)), 3)
      << "lines while the slow office's second read was on its way";
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), of(*slow)), 1) << failed->Line;
  for (size_t i = 1; i < seen.size(); ++i)
    EXPECT_LE(seen[i - 1].Line.substr(0, 19), seen[i].Line.substr(0, 19)) << seen[i].Line;
}

TEST(Watch, ReadsRealOfficesAtMostOnceAMinute) {
  // Without host settings the offices are elsewhere (their placeholders).
  ToolRun run = RavoRates({"watch", kCurrency, "--every", "59s"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_TRUE(
      run.Err.starts_with("ravo-rates: --every 59s is too short: the offices are small "
                          "businesses, so a watch reads them at most once every 1m ("))
      << run.Err;
  EXPECT_NE(run.Err.find("\nusage: "), std::string::npos);
  run = RavoRates({"watch", kCurrency, "--every", "0s"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_TRUE(run.Err.starts_with("ravo-rates: --every 0s is not a duration")) << run.Err;
}

// The CPU time and the times each thread was woken, over every thread of the process.
struct Activity {
  long Ticks = 0;
  long Wakeups = 0;
};

Activity ActivityOf(pid_t pid) {
  Activity a;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream stat(task.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // After the command's name in parentheses: state and 10 fields, then utime and stime.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 11; ++i) fields >> field;
    long user = 0, system = 0;
    fields >> user >> system;
    a.Ticks += user + system;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("voluntary_ctxt_switches:")) a.Wakeups += std::stol(line.substr(24));
  }
  return a;
}

// Between reads the watch sleeps: no processor time, and no thread woken by a timer of its own.
TEST(Watch, UsesNoProcessorBetweenReads) {
  auto server = StartOfficeServer([](int) {
    return PlainOfficePage({{kCurrency, "", 4.26, 4.31}});
  });
  RatesProcess p = StartRavoRates(Watch({"--every", "1h"}), {HostSettingFor(*server)});
  ASSERT_TRUE(devkit::ReadLine(p.Proc, 10s)) << p.Err();
  // The HTTP client closes the idle connection after the server's keep-alive of 1 s.
  std::this_thread::sleep_for(1500ms);
  const Activity before = ActivityOf(p.Proc.Pid);
  std::this_thread::sleep_for(2s);
  const Activity after = ActivityOf(p.Proc.Pid);
  EXPECT_LE(after.Ticks - before.Ticks, 1);
  // ThreadSanitizer's runtime has a thread of its own that wakes ten times a second.
  EXPECT_TRUE(kThreadSanitizer || after.Wakeups - before.Wakeups <= 1)
      << after.Wakeups - before.Wakeups << " wake-ups";
  StopOfficeServer(*server);
  Finish(p);
}

}  // namespace
}  // namespace ravo::testing
