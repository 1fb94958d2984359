#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "base/clock.h"
#include "support/raw_server.h"

namespace ravo::testing {

std::unique_ptr<HttpServer> StartHttpServer(std::unique_ptr<httplib::Server> server) {
  auto s = std::make_unique<HttpServer>();
  s->Server = std::move(server);
  // Without it a small response's header and body writes meet the client's delayed ACK on a
  // kept-alive connection: 40 ms of waiting that is the test server's, not the client's.
  s->Server->set_tcp_nodelay(true);
  s->Port = s->Server->bind_to_any_port("127.0.0.1");
  if (s->Port <= 0) std::abort();
  s->Thread = std::thread([srv = s->Server.get()] { srv->listen_after_bind(); });
  while (!s->Server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return s;
}

void StopHttpServer(HttpServer& s) {
  if (!s.Thread.joinable()) return;
  s.Server->stop();
  s.Thread.join();
}

std::string BaseUrl(const HttpServer& s, const std::string& host) {
  const bool tls = dynamic_cast<httplib::SSLServer*>(s.Server.get()) != nullptr;
  return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(s.Port);
}

namespace {

bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(uint16_t(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

}  // namespace

Nghttpd StartNghttpd(const std::string& docroot, const std::string& certFile,
                     const std::string& keyFile, const std::string& logFile) {
  Nghttpd s;
  s.Port = ClosedPort();
  devkit::Launch launch;
  launch.Argv = {
      "nghttpd", "--address=127.0.0.1", "--htdocs=" + docroot, std::to_string(s.Port), keyFile,
      certFile};
  launch.Out = devkit::Sink::File;
  launch.OutFile = logFile;
  s.Server = devkit::Start(launch);
  const auto end = base::Clock::now() + std::chrono::seconds(10);
  while (s.Server.Pid > 0 && !Accepts(s.Port)) {
    if (base::Clock::now() > end) {
      devkit::Stop(s.Server);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return s;
}

void StopNghttpd(Nghttpd& s) {
  devkit::Stop(s.Server);
}

}  // namespace ravo::testing
