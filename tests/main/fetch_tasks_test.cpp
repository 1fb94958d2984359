// Fetch tasks against real servers on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "base/clock.h"
#include "pages.h"
#include "ravo/main/fetch_tasks.h"
#include "ravo/utilities/offices.h"
#include "support/http_server.h"
#include "support/raw_server.h"

namespace ravo::main {
namespace {

using namespace std::chrono_literals;
using utilities::AppState;

// The rules by which the program reads the page of the office with this key.
const utilities::PageRules* PageOf(std::string_view key) {
  // The key must name a known office, since the lookup's result is used unchecked. The returned
  // pointer aims into that office's record, which is why the last test can compare it with a
  // task's Page by address.
  return &utilities::OfficeByKey(key)->Page;
}

// A SuperSam-style office on loopback; each path answers after its own delay.
struct Office {
  std::unique_ptr<ravo::testing::HttpServer> Server;
  explicit Office(std::chrono::milliseconds delay = 0ms) {
    auto server = std::make_unique<httplib::Server>();
    server->Get(".*", [delay](const httplib::Request& req, httplib::Response& res) {
      std::this_thread::sleep_for(req.path == "/slow" ? delay * 3 : delay);
      // On /slow the flag picks another EUR buy rate, not another order of rows: 4.5 instead of
      // 4.25. A stored 4.5000 therefore proves both the path and the currency, as USD has 3.9 on
      // either path.
      const bool eurFirst = req.path != "/slow";
      std::vector<demo::CurrencyRate> rates = {{"EUR", "euro", eurFirst ? 4.25 : 4.5, 4.3},
                                               {"USD", "dolar", 3.9, 4.0}};
      res.set_content(demo::SupersamPage(rates), "text/html");
    });
    server->set_keep_alive_timeout(1);  // so stopping does not wait long for pooled connections
    Server = ravo::testing::StartHttpServer(std::move(server));
  }
  ~Office() { ravo::testing::StopHttpServer(*Server); }
  std::string Url(const char* path = "/") const { return ravo::testing::BaseUrl(*Server) + path; }
};

// Waits for the loading flag to clear, as the frame loop would see it.
bool WaitLoaded(AppState& s, std::chrono::milliseconds limit) {
  const auto end = base::Clock::now() + limit;
  while (base::Clock::now() < end) {
    {
      // The lock covers only the check and is released before the sleep, so a task that needs the
      // vault can take it between two polls.
      std::lock_guard lock(s.Vault->Mu);
      if (!s.IsLoading.load()) return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST(FetchTask, SuccessStoresTheRatesClearsTheFlagAndAsksForOneFrame) {
  Office office;
  AppState s;
  std::atomic<int> frames = 0;
  s.IsLoading = true;
  // The task runs on the test's own thread, so its effects are complete when the call returns and
  // the vault can be read without the lock.
  RunFetchTask(
      s, [&] { ++frames; }, {office.Url(), 10s, PageOf("supersam")}, "EUR");
  EXPECT_FALSE(s.IsLoading.load());
  EXPECT_EQ(frames, 1);
  ASSERT_NE(s.Vault->LastEntry, nullptr);
  EXPECT_EQ(s.Vault->LastEntry->URL, office.Url());
  EXPECT_EQ(s.Vault->LastEntry->Rate.BuyRate, "4.2500");
  EXPECT_EQ(s.Vault->LastEntry->Rate.SellRate, "4.3000");
  EXPECT_EQ(s.Vault->LastEntry->Error, "");
}

TEST(FetchTask, AnUnreachableOfficeStoresTheReadersFailure) {
  const std::string url = "http://127.0.0.1:" + std::to_string(ravo::testing::ClosedPort()) + "/";
  AppState s;
  s.IsLoading = true;
  int frames = 0;
  RunFetchTask(
      s, [&] { ++frames; }, {url, 10s, PageOf("supersam")}, "EUR");
  EXPECT_FALSE(s.IsLoading.load());
  EXPECT_EQ(frames, 1);
  ASSERT_NE(s.Vault->LastEntry, nullptr);
  EXPECT_EQ(s.Vault->LastEntry->URL, url);
  EXPECT_EQ(s.Vault->LastEntry->Rate.BuyRate, "");
  EXPECT_EQ(s.Vault->LastEntry->Rate.SellRate, "");
  // rfind with position 0 can match only at the start, so this checks the prefix alone; the cause
  // after the colon is left open and printed on failure.
  EXPECT_EQ(s.Vault->LastEntry->Error.rfind("error fetching rates: Get \"" + url + "\": ", 0), 0u)
      << s.Vault->LastEntry->Error;
}

TEST(FetchTask, KeepsTheCurrencyItStartedWithAndTheLastToFinishWins) {
  Office office(100ms);
  AppState s;
  std::atomic<int> frames = 0;
  auto start = [&](const char* path, std::string currency) {
    s.IsLoading = true;
    // The closure holds its own copies of the task and the currency, so the later switch to USD
    // cannot reach the first thread. s and frames are shared by reference and must outlive both
    // threads, so the test waits for two frames before it goes on.
    std::thread([&s, &frames, task = OfficeTask{office.Url(path), 10s, PageOf("supersam")},
                 currency] {
      RunFetchTask(
          s, [&] { ++frames; }, task, currency);
    }).detach();
  };
  start("/slow", s.Currency);  // EUR, answers after 300 ms
  s.Currency = "USD";          // the user switches while it runs
  start("/", s.Currency);      // USD, answers after 100 ms
  const auto end = base::Clock::now() + 5s;
  while (frames < 2 && base::Clock::now() < end) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(frames, 2);
  // The frame count rises inside the callback, before RunFetchTask has returned, so the flag is
  // polled here and the entry is read under the lock.
  EXPECT_TRUE(WaitLoaded(s, 1s));
  std::lock_guard lock(s.Vault->Mu);
  ASSERT_NE(s.Vault->LastEntry, nullptr);
  EXPECT_EQ(s.Vault->LastEntry->URL, office.Url("/slow")) << "the slower task finished last";
  EXPECT_EQ(s.Vault->LastEntry->Rate.BuyRate, "4.5000") << "EUR, the currency it started with";
}

TEST(FetchTask, AStalledKwadratPageEndsAfterAboutTenSecondsNotSixty) {
  // Accepts connections and never answers.
  auto silent = ravo::testing::StartRawServer(
      [](ravo::testing::RawServer& server, int) { ravo::testing::WaitWhileRunning(server, 60s); });
  const std::string url = "http://127.0.0.1:" + std::to_string(silent->Port) + "/tabela.htm";

  AppState s;
  s.IsLoading = true;
  const auto began = base::Clock::now();
  // The task allows 60 s, so a finish between 9 and 15 s has to come from a shorter limit that
  // applies while the server stays silent.
  RunFetchTask(
      s, [] {}, {url, 60s, PageOf("kwadrat")}, "EUR");
  // Taken before the raw server is stopped, so the time that stopping needs is not counted.
  const auto took = base::Clock::now() - began;
  ravo::testing::StopRawServer(*silent);
  EXPECT_GE(took, 9s);
  EXPECT_LT(took, 15s);
  ASSERT_NE(s.Vault->LastEntry, nullptr);
  EXPECT_EQ(s.Vault->LastEntry->Error.rfind("error fetching rates: Get \"" + url + "\": ", 0), 0u)
      << s.Vault->LastEntry->Error;
}

TEST(FetchTask, OfficeKeysMapToTheirAddressesDeadlinesAndReaders) {
  EXPECT_EQ(TaskOf("tadek")->Timeout, 10s);
  EXPECT_EQ(TaskOf("kwadrat")->Timeout, 60s);
  EXPECT_EQ(TaskOf("supersam")->Timeout, 10s);
  EXPECT_EQ(TaskOf("tadek")->Page, PageOf("tadek"));
  EXPECT_EQ(TaskOf("kwadrat")->Page, PageOf("kwadrat"));
  EXPECT_EQ(TaskOf("supersam")->Page, PageOf("supersam"));
  EXPECT_EQ(TaskOf("kwadrat")->Url, utilities::Offices().KwadratUrl);
  EXPECT_EQ(TaskOf("kwadrat")->Url.substr(0, 8), "https://");
  // Keys are case-sensitive: an unknown spelling gives an empty result, so only exact keys may be
  // dereferenced as above.
  EXPECT_FALSE(TaskOf("Tadek"));
}

}  // namespace
}  // namespace ravo::main
