/*
 * Runs nghttpd as a child process on a port picked beforehand, then probes that port until a
 * connection succeeds or ten seconds have passed.
 */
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

namespace {

// A bare TCP connect, closed at once without a TLS handshake: it shows that the port is listening,
// not that the certificate works.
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
  // The port goes on the command line, so it has to be known before the server starts.
  s.Port = ClosedPort();
  devkit::Launch launch;
  launch.Argv = {
      "nghttpd", "--address=127.0.0.1", "--htdocs=" + docroot, std::to_string(s.Port), keyFile,
      certFile};
  launch.Out = devkit::Sink::File;
  launch.OutFile = logFile;
  s.Server = devkit::Start(launch);
  const auto end = base::Clock::now() + std::chrono::seconds(10);
  // A failed start leaves no positive Pid, so the loop is skipped and the caller gets the process
  // as it stands.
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
