/*
 * Keeps one record per open socket and moves it between in use, idle and shut down. A record is
 * added when the socket opens, matched to a request by the socket's local address, and turned idle
 * when its last request ends. Ending a request also trims the surplus idle connections of that
 * origin, while expiry is left to the caller, who asks for the next deadline and then closes what
 * is due. Shutting down only marks a record; it is removed when the socket is reported closed.
 */
#include "ravo/fetching_data/connection_pool.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>

#include "base/clock.h"

namespace ravo::fetching_data {
namespace {

// The pointer is good only until Connections gains or loses an element.
PooledConnection* Find(ConnectionPool& pool, int fd) {
  for (PooledConnection& c : pool.Connections)
    if (c.Fd == fd) return &c;
  return nullptr;
}

void ShutDown(PooledConnection& c) {
#if defined(_WIN32)
  shutdown(c.Fd, SD_BOTH);
#else
  shutdown(c.Fd, SHUT_RDWR);
#endif
  // Clearing Idle as well keeps the record out of later trimming and expiry, so it is not shut
  // down twice.
  c.ShutDown = true;
  c.Idle = false;
}

// The local address of a socket as libcurl writes it: numeric IP and port.
bool LocalEnd(int fd, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    port = ntohs(a->sin6_port);
  } else {
    return false;
  }
  ip = text;
  return true;
}

}  // namespace

void SocketOpened(ConnectionPool& pool, int fd, std::string origin) {
  SocketClosed(pool, fd);  // a number the system handed out again
  PooledConnection c;
  c.Fd = fd;
  c.Origin = std::move(origin);
  pool.Connections.push_back(std::move(c));
}

void SocketClosed(ConnectionPool& pool, int fd) {
  std::erase_if(
      pool.Connections, [fd](const PooledConnection& c) { return c.Fd == fd; });
}

int RequestStarted(ConnectionPool& pool, const std::string& localIp, int localPort) {
  for (PooledConnection& c : pool.Connections) {
    std::string ip;
    int port = 0;
    // The addresses are compared as text, so `localIp` must be spelled as inet_ntop writes it.
    if (c.ShutDown || !LocalEnd(c.Fd, ip, port) || port != localPort || ip != localIp) continue;
    ++c.Users;
    c.Idle = false;
    return c.Fd;
  }
  return -1;
}

void RequestEnded(ConnectionPool& pool, int fd, base::Clock::time_point now) {
  PooledConnection* ended = Find(pool, fd);
  // The count drops only for a live record. With two requests sharing a connection, the first end
  // takes Users from 2 to 1 and returns; the second reaches 0 and goes on.
  if (!ended || ended->ShutDown || --ended->Users > 0) return;
  ended->Idle = true;
  ended->IdleSince = now;

  std::vector<PooledConnection*> idle;
  for (PooledConnection& c : pool.Connections)
    if (c.Idle && c.Origin == ended->Origin) idle.push_back(&c);
  if (idle.size() <= kIdlePerHost) return;
  std::sort(idle.begin(), idle.end(), [](const PooledConnection* a, const PooledConnection* b) {
    return a->IdleSince > b->IdleSince;
  });
  // Newest first, so with connections idle since seconds 10, 20 and 30, the last two stay and the
  // one from 10 is shut down.
  for (size_t i = kIdlePerHost; i < idle.size(); ++i) ShutDown(*idle[i]);
}

void CloseExpired(ConnectionPool& pool, base::Clock::time_point now) {
  for (PooledConnection& c : pool.Connections)
    if (c.Idle && now - c.IdleSince >= kIdleLimit) ShutDown(c);
}

// Uses the same limit as CloseExpired, whose comparison includes equality, so a call at the
// returned time does close that connection.
std::optional<base::Clock::time_point> NextExpiry(const ConnectionPool& pool) {
  std::optional<base::Clock::time_point> next;
  for (const PooledConnection& c : pool.Connections)
    if (c.Idle && (!next || c.IdleSince + kIdleLimit < *next)) next = c.IdleSince + kIdleLimit;
  return next;
}

}  // namespace ravo::fetching_data
