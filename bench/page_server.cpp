// bench_page_server: made-up office pages (rate_pages.h) over plain HTTP/1.1 on loopback, for the
// ratio script, which fetches the same address with ravo-rates, curl and node:
//   GET /kwadrat-120k.htm   a Kwadrat page of about 120 KB with a 40-row rate table
//   GET /kwadrat-5m.htm     a Kwadrat page of about 5 MB with a 2000-row rate table
// Both quote GBP in the table's last row (buy 439.10, sell 449.90 or 2399.10, 2409.90). The
// pages are made once at start, so serving one costs only the send.
//
// Usage: bench_page_server [--save DIR]
// Listens on a free port of 127.0.0.1 and prints "port N" once it does; --save also writes the
// pages into DIR under the same names. Ends on SIGTERM or SIGINT.
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "devkit/options.h"
#include "rate_pages.h"

int main(int argc, char** argv) {
  // The stop signals wait for the thread below, which stops the server outside a handler.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  constexpr ravo::devkit::OptionRule kOptions[] = {
      {"--save", "DIR", "also write the pages into DIR under their names"}};
  const ravo::devkit::CommandSpec spec{"bench_page_server", kOptions, ""};
  const ravo::devkit::CommandLine line = ravo::devkit::ReadCommandLineOrExit(spec, argc, argv);
  if (!line.Operands.empty()) ravo::devkit::ExitWithUsage(spec, "unexpected " + line.Operands[0]);
  std::string saveDir;
  for (const ravo::devkit::GivenOption& g : line.Options) saveDir = g.Value;

  const std::map<std::string, std::string> pages = {
      {"/kwadrat-120k.htm", ravo::bench::MakeRatePage("kwadrat", size_t{120} * 1000, 40)},
      {"/kwadrat-5m.htm", ravo::bench::MakeRatePage("kwadrat", size_t{5} * 1000 * 1000, 2000)},
  };
  if (!saveDir.empty()) {
    for (const auto& [path, page] : pages) {
      std::ofstream out(saveDir + path, std::ios::binary);
      out << page;
      if (!out) {
        std::fprintf(stderr, "bench_page_server: cannot write %s%s\n", saveDir.c_str(),
                     path.c_str());
        return 1;
      }
    }
  }

  httplib::Server server;
  server.set_tcp_nodelay(true);
  for (const auto& [path, page] : pages) {
    const std::string* body = &page;
    server.Get(path, [body](const httplib::Request&, httplib::Response& res) {
      res.set_content(*body, "text/html; charset=utf-8");
    });
  }
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port < 0) {
    std::fprintf(stderr, "bench_page_server: cannot listen on 127.0.0.1\n");
    return 1;
  }
  std::thread stopper([&server, &stops] {
    int received = 0;
    sigwait(&stops, &received);
    // A signal that comes while the server is still starting waits for it to listen.
    for (int i = 0; i < 1000 && !server.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.stop();
  });
  std::printf("port %d\n", port);
  std::fflush(stdout);
  server.listen_after_bind();
  stopper.join();
  return 0;
}
