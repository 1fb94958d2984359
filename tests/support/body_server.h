// A keep-alive HTTP/1.1 server on 127.0.0.1 that answers every request with 200 and the body it
// was last given, with its Content-Length, on the same connection. It lets a reader be fed many
// pages in a row, each exchange costing one round trip on a reused connection.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "support/raw_server.h"

namespace ravo::testing {

struct BodyServer {
  std::unique_ptr<RawServer> Raw;
  std::mutex Mu;  // guards Body
  std::string Body;
};

// Starts serving an empty body. Aborts when it cannot listen.
std::unique_ptr<BodyServer> StartBodyServer();
void StopBodyServer(BodyServer& server);

// What every later request gets, until the next call.
void SetBody(BodyServer& server, std::string_view body);

// "http://127.0.0.1:PORT" followed by `path`.
std::string BodyServerUrl(const BodyServer& server, std::string_view path);

}  // namespace ravo::testing
