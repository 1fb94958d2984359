#include "support/body_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace ravo::testing {
namespace {

// Answers request after request until the peer closes the connection or the server stops.
void Serve(BodyServer& s, const RawServer& raw, int fd) {
  // The head and the body go out in one write; without it a small response would wait for the
  // client's delayed acknowledgement on every exchange.
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  while (!raw.Stopping.load()) {
    const std::string head = ReadRequestHead(fd);
    if (head.find("\r\n\r\n") == std::string::npos) return;
    std::string response;
    {
      std::lock_guard lock(s.Mu);
      response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                 std::to_string(s.Body.size()) + "\r\n\r\n" + s.Body;
    }
    if (!SendAll(fd, response)) return;
  }
}

}  // namespace

std::unique_ptr<BodyServer> StartBodyServer() {
  auto s = std::make_unique<BodyServer>();
  s->Raw = StartRawServer([server = s.get()](RawServer& raw, int fd) { Serve(*server, raw, fd); });
  return s;
}

void StopBodyServer(BodyServer& s) {
  StopRawServer(*s.Raw);
}

void SetBody(BodyServer& s, std::string_view body) {
  std::lock_guard lock(s.Mu);
  s.Body.assign(body);
}

std::string BodyServerUrl(const BodyServer& s, std::string_view path) {
  return "http://127.0.0.1:" + std::to_string(s.Raw->Port) + std::string(path);
}

}  // namespace ravo::testing
