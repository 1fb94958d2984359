/*
 * Accepts loopback connections on one thread and serves each on another, all sharing one
 * RawServer. The accept loop records every socket and thread under the mutex, and StopRawServer
 * uses those records to wake, join and close. Sockets are closed only there, so a server must be
 * stopped before it is destroyed.
 */
#include "support/raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "base/clock.h"

namespace ravo::testing {
namespace {

int ListenLoopback(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is left at 0, so the system picks a free one and getsockname reads it back.
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

void AcceptLoop(RawServer& s) {
  while (!s.Stopping.load()) {
    pollfd p{s.ListenFd, POLLIN, 0};
    // The timeout lets the loop see `Stopping` within about 50 ms when no client connects.
    if (poll(&p, 1, 50) <= 0) continue;
    const int fd = accept4(s.ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    s.Accepted.fetch_add(1);
    std::lock_guard lock(s.Mu);
    s.Fds.push_back(fd);
    s.Connections.emplace_back([&s, fd] {
      s.Handle(s, fd);
      // Shuts down without closing: the number stays taken until StopRawServer, so it cannot be
      // reused for another file while still listed in `Fds`.
      shutdown(fd, SHUT_RDWR);
    });
  }
}

}  // namespace

std::unique_ptr<RawServer> StartRawServer(RawHandler handle) {
  // The threads hold references to the server, so it lives on the heap, where its address does not
  // change.
  auto s = std::make_unique<RawServer>();
  s->Handle = std::move(handle);
  s->ListenFd = ListenLoopback(s->Port);
  if (s->ListenFd < 0) std::abort();
  s->Acceptor = std::thread(AcceptLoop, std::ref(*s));
  return s;
}

void StopRawServer(RawServer& s) {
  // A second call finds no listening socket and does nothing.
  if (s.ListenFd < 0) return;
  s.Stopping.store(true);
  // The acceptor ends first; after that no connection can be added and nothing polls the listening
  // socket.
  s.Acceptor.join();
  close(s.ListenFd);
  s.ListenFd = -1;
  std::lock_guard lock(s.Mu);
  // Wakes handlers blocked on a connection that the client keeps open.
  for (int fd : s.Fds) shutdown(fd, SHUT_RDWR);
  for (std::thread& t : s.Connections) t.join();
  // Closing waits until the handlers have been joined, as they may still be using their sockets.
  for (int fd : s.Fds) close(fd);
  s.Connections.clear();
  s.Fds.clear();
}

std::string ReadRequestHead(int fd) {
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, size_t(n));
  }
  return head;
}

bool SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of SIGPIPE. A
    // short write continues from `sent`.
    const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

void WaitWhileRunning(const RawServer& s, std::chrono::milliseconds limit) {
  const auto end = base::Clock::now() + limit;
  // Sleeps in 20 ms steps, so a stop is noticed soon and the limit may be overrun by about one
  // step.
  while (!s.Stopping.load() && base::Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

int ClosedPort() {
  int port = 0;
  const int fd = ListenLoopback(port);
  close(fd);  // nothing listens there any more; a later bind by someone else is unlikely
  return port;
}

}  // namespace ravo::testing
