// cpp-httplib servers (HTTP/1.1, plain or TLS) on 127.0.0.1, each on a thread of its own, for the
// tests and the measuring programs.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

namespace ravo::devkit {

struct HttpServer {
  std::unique_ptr<httplib::Server> Server;  // an httplib::SSLServer for TLS
  std::thread Thread;
  int Port = 0;
};

// Binds `server` (routes already set) to an ephemeral port of 127.0.0.1 and serves it on a
// thread until StopHttpServer. Aborts when it cannot bind.
std::unique_ptr<HttpServer> StartHttpServer(std::unique_ptr<httplib::Server> server);
void StopHttpServer(HttpServer& server);

// "http://127.0.0.1:PORT" or "https://HOST:PORT".
std::string BaseUrl(const HttpServer& server, const std::string& host = "127.0.0.1");

}  // namespace ravo::devkit
