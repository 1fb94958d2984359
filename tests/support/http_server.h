// cpp-httplib servers (HTTP/1.1, plain or TLS) on 127.0.0.1, and nghttpd (HTTP/2 over TLS)
// serving a folder, started and stopped by tests.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

#include "devkit/process.h"

namespace ravo::testing {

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

struct Nghttpd {
  devkit::Process Server;
  int Port = 0;
};

// Starts nghttpd on 127.0.0.1 with TLS, serving the files of `docroot`, its output in `logFile`;
// waits until it accepts connections. Server.Pid is -1 when it did not come up.
Nghttpd StartNghttpd(const std::string& docroot, const std::string& certFile,
                     const std::string& keyFile, const std::string& logFile);
void StopNghttpd(Nghttpd& server);

}  // namespace ravo::testing
