// The client's pool of idle connections against a loopback server that keeps every connection
// open and records when the client ends it: an idle connection is closed after 30 s, at most
// two wait per host and at most ten in all.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "fetching/readers.h"
#include "support/raw_server.h"
#include "support/wait.h"

namespace ravo::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct ConnectionLog {
  base::Clock::time_point LastAnswer;
  std::optional<base::Clock::time_point> Closed;  // when the client ended the connection
};

// Answers every request with SuperSam's page and keeps the connection open. The first `hold`
// requests wait until all of them have arrived, so that each needs a connection of its own.
struct KeepAliveServer {
  std::mutex Mu;
  std::vector<ConnectionLog> Connections;
  std::atomic<int> Requests{0};
  int Hold = 0;
  std::unique_ptr<RawServer> Raw;

  explicit KeepAliveServer(int hold = 0) : Hold(hold) {
    Raw = StartRawServer([this](RawServer& s, int fd) {
      size_t index;
      {
        std::lock_guard lock(Mu);
        index = Connections.size();
        Connections.emplace_back();
      }
      const std::string page = kSupersamPage;
      while (!ReadRequestHead(fd).empty()) {
        const int n = Requests.fetch_add(1) + 1;
        while (n <= Hold && Requests.load() < Hold && !s.Stopping.load()) {
          std::this_thread::sleep_for(milliseconds(1));
        }
        {
          // Taken before the answer goes out: the client's idle time starts after it.
          std::lock_guard lock(Mu);
          Connections[index].LastAnswer = base::Clock::now();
        }
        SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                        std::to_string(page.size()) + "\r\n\r\n" + page);
      }
      std::lock_guard lock(Mu);
      if (!s.Stopping.load()) Connections[index].Closed = base::Clock::now();
    });
  }
  ~KeepAliveServer() { StopRawServer(*Raw); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(Raw->Port) + "/"; }
  std::vector<ConnectionLog> Log() {
    std::lock_guard lock(Mu);
    return Connections;
  }
  int OpenConnections() {
    const auto log = Log();
    return int(std::count_if(log.begin(), log.end(), [](auto& c) { return !c.Closed; }));
  }
};

TEST(ConnectionPool, KeepsTwoIdlePerHostAndClosesEachAfterThirtySecondsIdle) {
  KeepAliveServer server(3);
  std::vector<std::thread> calls;
  for (int i = 0; i < 3; ++i) {
    calls.emplace_back([&] { EXPECT_TRUE(FetchEur(Supersam(), server.Url()).Ok()); });
  }
  for (std::thread& t : calls) t.join();
  ASSERT_EQ(server.Raw->Accepted.load(), 3) << "three calls at once need three connections";
  EXPECT_TRUE(WaitFor([&] { return server.OpenConnections() == 2; }, seconds(2)))
      << "a third idle connection to the host stays open";

  // The next call goes out on one of the two that wait.
  ASSERT_TRUE(FetchEur(Supersam(), server.Url()).Ok());
  EXPECT_EQ(server.Raw->Accepted.load(), 3);

  ASSERT_TRUE(WaitFor([&] { return server.OpenConnections() == 0; }, seconds(40)))
      << "idle connections stay open past 30 s";
  int idleClosed = 0;
  for (const ConnectionLog& c : server.Log()) {
    const auto idle = *c.Closed - c.LastAnswer;
    if (idle < seconds(5)) continue;  // the one over the per-host limit
    ++idleClosed;
    EXPECT_GE(idle, seconds(30));
    EXPECT_LT(idle, milliseconds(31500));
  }
  EXPECT_EQ(idleClosed, 2);
}

TEST(ConnectionPool, KeepsAtMostTenIdleInAll) {
  std::vector<std::unique_ptr<KeepAliveServer>> hosts;
  for (int i = 0; i < 12; ++i) {
    hosts.push_back(std::make_unique<KeepAliveServer>());
    ASSERT_TRUE(FetchEur(Supersam(), hosts.back()->Url()).Ok());
    // libcurl times a connection's last use to the millisecond; on a fast machine two loopback
    // fetches can end in the same one and then either may count as the longest idle.
    std::this_thread::sleep_for(milliseconds(5));
  }
  auto openInAll = [&] {
    int open = 0;
    for (auto& h : hosts) open += h->OpenConnections();
    return open;
  };
  EXPECT_TRUE(WaitFor([&] { return openInAll() == 10; }, seconds(2))) << openInAll();
  // The two that waited longest were closed.
  EXPECT_EQ(hosts[0]->OpenConnections() + hosts[1]->OpenConnections(), 0);
}

}  // namespace
}  // namespace ravo::testing
