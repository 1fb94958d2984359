#include "devkit/http_server.h"

#include <chrono>
#include <cstdlib>

namespace ravo::devkit {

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

}  // namespace ravo::devkit
