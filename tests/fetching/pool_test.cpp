// The client's pool of idle connections. Its rules take the time as a parameter, so they are
// run here with made-up times on real loopback connections, whose far end shows when a
// connection is shut: an idle connection is shut once it has waited 30 s, at most two wait per
// host. Then, in real time, the client itself against a server that keeps every connection
// open: the per-host rule and reuse, and at most ten idle connections in all.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "fetching/readers.h"
#include "ravo/fetching_data/connection_pool.h"
#include "support/raw_server.h"
#include "support/wait.h"

namespace ravo::testing {
namespace {

using fetching_data::CloseExpired;
using fetching_data::ConnectionPool;
using fetching_data::NextExpiry;
using fetching_data::RequestEnded;
using fetching_data::RequestStarted;
using fetching_data::SocketClosed;
using fetching_data::SocketOpened;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A TCP connection on loopback: the end that the pool tracks, as libcurl would hold it, and the
// far end, which sees the connection end when the pool shuts it.
struct Link {
  int Fd = -1;
  int Peer = -1;
  std::string LocalIp;
  int LocalPort = 0;
};

// A listener on 127.0.0.1 that makes links and closes them all at the end of the test.
struct Loopback {
  int Listener = -1;
  std::vector<Link> Links;

  Loopback() {
    Listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(Listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(Listener, 16) != 0)
      std::abort();
  }
  ~Loopback() {
    for (const Link& l : Links) {
      close(l.Fd);
      close(l.Peer);
    }
    close(Listener);
  }
  Link Connect() {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(Listener, reinterpret_cast<sockaddr*>(&a), &len);
    Link l;
    l.Fd = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(l.Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
    l.Peer = accept(Listener, nullptr, nullptr);
    sockaddr_in local{};
    len = sizeof local;
    getsockname(l.Fd, reinterpret_cast<sockaddr*>(&local), &len);
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &local.sin_addr, ip, sizeof ip);
    l.LocalIp = ip;
    l.LocalPort = ntohs(local.sin_port);
    Links.push_back(l);
    return l;
  }
};

// The far end has seen the connection end (it reads the end of the stream).
bool Shut(const Link& l) {
  pollfd p{l.Peer, POLLIN, 0};
  char byte = 0;
  return poll(&p, 1, 1000) == 1 && recv(l.Peer, &byte, 1, MSG_DONTWAIT) == 0;
}

// The far end sees the connection still open, with nothing to read.
bool Open(const Link& l) {
  char byte = 0;
  return recv(l.Peer, &byte, 1, MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// A link that libcurl has opened for `origin` and on which a request has gone out.
Link InUse(ConnectionPool& pool, Loopback& net, const std::string& origin) {
  const Link l = net.Connect();
  SocketOpened(pool, l.Fd, origin);
  EXPECT_EQ(RequestStarted(pool, l.LocalIp, l.LocalPort), l.Fd);
  return l;
}

const base::Clock::time_point kStart = base::Clock::time_point{} + std::chrono::hours(1);
constexpr const char* kHostA = "http|127.0.0.1|8001|";
constexpr const char* kHostB = "http|127.0.0.1|8002|";

TEST(ConnectionPoolRules, AnIdleConnectionIsShutAfterThirtySecondsIdleAndReuseRestartsTheWait) {
  ConnectionPool pool;
  Loopback net;
  const Link l = InUse(pool, net, kHostA);
  CloseExpired(pool, kStart + std::chrono::hours(1));
  EXPECT_TRUE(Open(l)) << "a connection in use never expires";
  EXPECT_FALSE(NextExpiry(pool));

  RequestEnded(pool, l.Fd, kStart);
  EXPECT_EQ(NextExpiry(pool), kStart + seconds(30));
  CloseExpired(pool, kStart + seconds(30) - milliseconds(1));
  EXPECT_TRUE(Open(l));

  // Reused 20 s in, and in use past the 30 s: the wait starts again when that request ends.
  EXPECT_EQ(RequestStarted(pool, l.LocalIp, l.LocalPort), l.Fd);
  CloseExpired(pool, kStart + seconds(30));
  EXPECT_TRUE(Open(l));
  RequestEnded(pool, l.Fd, kStart + seconds(35));
  EXPECT_EQ(NextExpiry(pool), kStart + seconds(65));
  CloseExpired(pool, kStart + seconds(65) - milliseconds(1));
  EXPECT_TRUE(Open(l));

  CloseExpired(pool, kStart + seconds(65));
  EXPECT_TRUE(Shut(l));
  EXPECT_FALSE(NextExpiry(pool));
  EXPECT_EQ(RequestStarted(pool, l.LocalIp, l.LocalPort), -1) << "a shut connection takes none";
  SocketClosed(pool, l.Fd);  // libcurl finds it dead and closes it
  EXPECT_TRUE(pool.Connections.empty());
}

TEST(ConnectionPoolRules, AConnectionSharedByRequestsWaitsIdleOnlyOnceTheLastHasEnded) {
  ConnectionPool pool;
  Loopback net;
  const Link l = InUse(pool, net, kHostA);
  EXPECT_EQ(RequestStarted(pool, l.LocalIp, l.LocalPort), l.Fd);  // a second HTTP/2 stream

  RequestEnded(pool, l.Fd, kStart);
  EXPECT_FALSE(NextExpiry(pool));
  CloseExpired(pool, kStart + seconds(60));
  EXPECT_TRUE(Open(l));

  RequestEnded(pool, l.Fd, kStart + seconds(60));
  EXPECT_EQ(NextExpiry(pool), kStart + seconds(90));
}

TEST(ConnectionPoolRules, OfTheIdleConnectionsToOneHostTheTwoNewestWait) {
  ConnectionPool pool;
  Loopback net;
  const Link other = InUse(pool, net, kHostB);
  RequestEnded(pool, other.Fd, kStart - seconds(10));
  std::vector<Link> a;
  for (int i = 0; i < 4; ++i) a.push_back(InUse(pool, net, kHostA));

  RequestEnded(pool, a[0].Fd, kStart);
  RequestEnded(pool, a[1].Fd, kStart + seconds(1));
  EXPECT_TRUE(Open(a[0]));
  RequestEnded(pool, a[2].Fd, kStart + seconds(2));
  EXPECT_TRUE(Shut(a[0])) << "the third idle connection to the host shuts the longest idle";
  EXPECT_TRUE(Open(a[1]));
  EXPECT_TRUE(Open(a[2]));
  EXPECT_TRUE(Open(other)) << "another host's idle connection does not count";
  EXPECT_EQ(NextExpiry(pool), kStart + seconds(20)) << "the other host's expires first";

  RequestEnded(pool, a[3].Fd, kStart + seconds(3));
  EXPECT_TRUE(Shut(a[1]));
  EXPECT_TRUE(Open(a[2]));
  EXPECT_TRUE(Open(a[3]));
}

// Answers every request with SuperSam's page and keeps the connection open. The first `hold`
// requests wait until all of them have arrived, so that each needs a connection of its own.
struct KeepAliveServer {
  std::mutex Mu;
  std::vector<bool> Closed;  // per accepted connection: the client has ended it
  std::atomic<int> Requests{0};
  int Hold = 0;
  std::unique_ptr<RawServer> Raw;

  explicit KeepAliveServer(int hold = 0) : Hold(hold) {
    Raw = StartRawServer([this](RawServer& s, int fd) {
      size_t index;
      {
        std::lock_guard lock(Mu);
        index = Closed.size();
        Closed.push_back(false);
      }
      const std::string page = kSupersamPage;
      while (!ReadRequestHead(fd).empty()) {
        const int n = Requests.fetch_add(1) + 1;
        while (n <= Hold && Requests.load() < Hold && !s.Stopping.load())
          std::this_thread::sleep_for(milliseconds(1));
        SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                        std::to_string(page.size()) + "\r\n\r\n" + page);
      }
      std::lock_guard lock(Mu);
      if (!s.Stopping.load()) Closed[index] = true;
    });
  }
  ~KeepAliveServer() { StopRawServer(*Raw); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(Raw->Port) + "/"; }
  int OpenConnections() {
    std::lock_guard lock(Mu);
    return int(std::count(Closed.begin(), Closed.end(), false));
  }
};

TEST(ConnectionPool, TheClientKeepsTwoIdlePerHostAndSendsTheNextRequestOnOne) {
  KeepAliveServer server(3);
  std::vector<std::thread> calls;
  for (int i = 0; i < 3; ++i)
    calls.emplace_back([&] { EXPECT_TRUE(FetchEur(Supersam(), server.Url()).Ok()); });
  for (std::thread& t : calls) t.join();
  ASSERT_EQ(server.Raw->Accepted.load(), 3) << "three calls at once need three connections";
  EXPECT_TRUE(WaitFor([&] { return server.OpenConnections() == 2; }, seconds(2)))
      << "a third idle connection to the host stays open";

  ASSERT_TRUE(FetchEur(Supersam(), server.Url()).Ok());
  EXPECT_EQ(server.Raw->Accepted.load(), 3) << "the next call opened a connection of its own";
  EXPECT_EQ(server.OpenConnections(), 2);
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
