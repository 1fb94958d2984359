// A bare TCP server on 127.0.0.1 for behaviour that an HTTP server library will not produce:
// accepting and never answering, stalling half-way through a body, counting connections. Each
// accepted connection is served on a thread of its own by the test's handler.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ravo::testing {

struct RawServer;
// Serves one accepted connection; the socket is shut down after it returns.
using RawHandler = std::function<void(RawServer& server, int fd)>;

struct RawServer {
  int Port = 0;
  int ListenFd = -1;
  RawHandler Handle;
  std::atomic<bool> Stopping{false};
  std::atomic<int> Accepted{0};
  std::thread Acceptor;
  std::mutex Mu;  // guards Connections and Fds
  std::vector<std::thread> Connections;
  std::vector<int> Fds;  // closed once their handlers have ended
};

// Listens on an ephemeral port of 127.0.0.1. Aborts when it cannot.
std::unique_ptr<RawServer> StartRawServer(RawHandler handle);
// Stops accepting, lets every handler see `Stopping`, and waits for them.
void StopRawServer(RawServer& server);

// Reads until the end of a request head (a blank line) or until the peer closes; returns it.
std::string ReadRequestHead(int fd);
// Writes all of `data`; false when the peer has gone.
bool SendAll(int fd, const std::string& data);
// Sleeps up to `limit`, ending early once the server stops.
void WaitWhileRunning(const RawServer& server, std::chrono::milliseconds limit);

// A port on 127.0.0.1 on which nothing listens (connections to it are refused).
int ClosedPort();

}  // namespace ravo::testing
