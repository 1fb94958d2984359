// Servers started and stopped by tests: cpp-httplib's (HTTP/1.1, plain or TLS; in the
// development library), and nghttpd (HTTP/2 over TLS) serving a folder.
#pragma once

#include <string>

#include "devkit/http_server.h"
#include "devkit/process.h"

namespace ravo::testing {

// The development library's cpp-httplib servers, under the names the tests use.
using devkit::BaseUrl;
using devkit::HttpServer;
using devkit::StartHttpServer;
using devkit::StopHttpServer;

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
