// The client's own record of the connections libcurl holds, for the two pool rules libcurl has
// no setting for: an idle connection is closed once it has waited 30 s (libcurl only refuses to
// reuse it and keeps it open until some later transfer looks at the pool), and at most two
// connections per host wait idle (libcurl only limits the pool as a whole).
//
// libcurl opens and closes every socket through the client's callbacks, and tells the client
// which connection each request goes out on; the client thread alone touches this record. To
// close a connection that libcurl still keeps in its pool, the client shuts the socket down:
// the peer sees the connection end at once, and libcurl finds the socket dead and closes it the
// next time it looks at its pool. A connection's socket is never closed under libcurl's feet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"

namespace ravo::fetching_data {

inline constexpr std::chrono::seconds kIdleLimit{30};
inline constexpr int kIdlePerHost = 2;

struct PooledConnection {
  int Fd = -1;
  std::string Origin;  // scheme, host and port it was opened for
  int Users = 0;       // requests going out on it now
  bool Idle = false;   // waiting for reuse since IdleSince
  base::Clock::time_point IdleSince;
  bool ShutDown = false;  // closed by the client, left for libcurl to notice
};

struct ConnectionPool {
  std::vector<PooledConnection> Connections;
};

// libcurl opened a socket for a transfer to `origin`, or closed one.
void SocketOpened(ConnectionPool& pool, int fd, std::string origin);
void SocketClosed(ConnectionPool& pool, int fd);

// A request goes out on the connection whose local end is `localIp`:`localPort`; returns its
// socket, or -1 when it is not one of the pool's.
int RequestStarted(ConnectionPool& pool, const std::string& localIp, int localPort);
// The request on `fd` has ended. A connection that libcurl kept and that nothing else uses now
// waits idle; of the idle ones to its host, all but the newest kIdlePerHost are shut down.
void RequestEnded(ConnectionPool& pool, int fd, base::Clock::time_point now);

// Shuts down every connection that has been idle for kIdleLimit by `now`.
void CloseExpired(ConnectionPool& pool, base::Clock::time_point now);
// When the next idle connection expires, if any waits.
std::optional<base::Clock::time_point> NextExpiry(const ConnectionPool& pool);

}  // namespace ravo::fetching_data
