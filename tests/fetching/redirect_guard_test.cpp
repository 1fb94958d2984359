// Redirects never lower the guard: no hop from https to http, no user name or password carried
// to another origin, no hop from a public address to a loopback, link-local or private one,
// whatever the spelling of the target's host. The address rule needs a public address: the test
// runs in a network namespace of its own, where 192.0.2.1 (a documentation address, public by
// class) sits on the loopback interface beside 127.0.0.1 and ::1, and nothing leaves.
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "devkit/process.h"
#include "fetching/readers.h"
#include "ravo/fetching_data/address_class.h"
#include "support/h2_server.h"
#include "support/raw_server.h"
#include "support/trusted_tls.h"

namespace ravo::testing {
namespace {

using fetching_data::AddressClass;

bool ownNetwork = false;
constexpr char kPublic[] = "192.0.2.1";

// A server certificate for 127.0.0.1, trusted before the first fetch.
const TrustedTls* const tls = AddTrustedTlsEnvironment("ravo-redirect-guard-");

// Sets `flags` on the interface `name`; with `address`, gives it that IPv4 address first.
bool Configure(int fd, const char* name, const char* address) {
  ifreq req{};
  std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
  if (address != nullptr) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    inet_pton(AF_INET, address, &in.sin_addr);
    std::memcpy(&req.ifr_addr, &in, sizeof in);
    if (ioctl(fd, SIOCSIFADDR, &req) != 0) return false;
  }
  if (ioctl(fd, SIOCGIFFLAGS, &req) != 0) return false;
  req.ifr_flags = short(req.ifr_flags | IFF_UP | IFF_RUNNING);
  return ioctl(fd, SIOCSIFFLAGS, &req) == 0;
}

// Moves the process, before it starts any thread, into a network of its own with the loopback
// interface up and kPublic on it. False where it may not (no privilege for namespaces).
bool JoinOwnNetwork() {
  if (unshare(CLONE_NEWNET) != 0) return false;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const bool ok = fd >= 0 && Configure(fd, "lo", nullptr) && Configure(fd, "lo:1", kPublic);
  if (fd >= 0) close(fd);
  return ok;
}

// A server on any address and port: accepts on a thread and serves each connection with
// `serve`, counting them.
struct Listener {
  int Fd = -1;
  int Port = 0;
  std::atomic<int> Accepted{0};
  std::atomic<bool> Stopping{false};
  std::thread Acceptor;

  Listener(const sockaddr* address, socklen_t length, std::function<void(int)> serve) {
    Fd = socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1, zero = 0;
    setsockopt(Fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // On [::] it takes IPv4 connections too, to 127.0.0.1 and 0.0.0.0 among them.
    if (address->sa_family == AF_INET6)
      setsockopt(Fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    if (bind(Fd, address, length) != 0 || listen(Fd, 16) != 0 ||
        getsockname(Fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0)
      std::abort();
    Port = ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    Acceptor = std::thread([this, serve = std::move(serve)] {
      while (!Stopping.load()) {
        const int client = accept4(Fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        if (Stopping.load()) {
          close(client);
          break;
        }
        Accepted.fetch_add(1);
        serve(client);
        shutdown(client, SHUT_RDWR);
        close(client);
      }
    });
  }
  ~Listener() {
    Stopping.store(true);
    shutdown(Fd, SHUT_RDWR);  // ends the blocked accept
    Acceptor.join();
    close(Fd);
  }
};

std::unique_ptr<Listener> ListenOn(const std::string& ip, std::function<void(int)> serve) {
  sockaddr_storage a{};
  socklen_t length = 0;
  if (ip.find(':') != std::string::npos) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
    v6->sin6_family = AF_INET6;
    inet_pton(AF_INET6, ip.c_str(), &v6->sin6_addr);
    length = sizeof *v6;
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
    v4->sin_family = AF_INET;
    inet_pton(AF_INET, ip.c_str(), &v4->sin_addr);
    length = sizeof *v4;
  }
  return std::make_unique<Listener>(reinterpret_cast<sockaddr*>(&a), length, std::move(serve));
}

std::string Redirect(const std::string& to) {
  return "HTTP/1.1 302 Found\r\nLocation: " + to +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

void AnswerWith(int fd, const std::string& answer) {
  ReadRequestHead(fd);
  SendAll(fd, answer);
}

std::string PageAnswer() {
  const std::string page = Supersam().Page;
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) +
         "\r\nConnection: close\r\n\r\n" + page;
}

const std::string kRates = "(no failure; rates 4.2600 / 4.3100)";

TEST(AddressClass, EveryKindOfAddress) {
  const struct {
    const char* Ip;
    AddressClass Want;
  } cases[] = {
      {"127.0.0.1", AddressClass::Loopback},
      {"127.255.0.9", AddressClass::Loopback},
      {"0.0.0.0", AddressClass::Loopback},
      {"::1", AddressClass::Loopback},
      {"::", AddressClass::Loopback},
      {"::ffff:127.0.0.1", AddressClass::Loopback},
      {"::127.0.0.1", AddressClass::Loopback},
      {"169.254.169.254", AddressClass::LinkLocal},
      {"fe80::1", AddressClass::LinkLocal},
      {"::ffff:169.254.1.1", AddressClass::LinkLocal},
      {"10.1.2.3", AddressClass::Private},
      {"172.16.0.1", AddressClass::Private},
      {"172.31.255.255", AddressClass::Private},
      {"192.168.1.1", AddressClass::Private},
      {"100.64.0.1", AddressClass::Private},
      {"fd00::1", AddressClass::Private},
      {"::ffff:10.0.0.1", AddressClass::Private},
      {"172.32.0.1", AddressClass::Public},
      {"192.0.2.1", AddressClass::Public},
      {"8.8.8.8", AddressClass::Public},
      {"2001:db8::1", AddressClass::Public},
      {"100.128.0.1", AddressClass::Public},
  };
  for (const auto& c : cases) EXPECT_EQ(fetching_data::ClassOfIp(c.Ip), c.Want) << c.Ip;
  EXPECT_EQ(fetching_data::ClassOfIp("localhost"), std::nullopt);
  EXPECT_EQ(fetching_data::HopRefusal(AddressClass::Public, AddressClass::Loopback),
            "redirect from a public address to a loopback address refused");
  EXPECT_EQ(fetching_data::HopRefusal(AddressClass::Private, AddressClass::LinkLocal),
            "redirect from a private address to a link-local address refused");
  EXPECT_EQ(fetching_data::HopRefusal(AddressClass::Loopback, AddressClass::Loopback), "");
  EXPECT_EQ(fetching_data::HopRefusal(AddressClass::Loopback, AddressClass::Public), "");
}

// A page on a public address sends the client to the user's own machine, by every spelling of
// it: refused before any connection is made there. An office on loopback may still redirect
// within loopback, and a public one to another public address.
TEST(RedirectGuard, NoHopFromAPublicAddressToLoopback) {
  if (!ownNetwork) GTEST_SKIP() << "needs a network namespace of its own (root)";
  auto local = ListenOn("::", [](int fd) { AnswerWith(fd, PageAnswer()); });
  const std::string port = std::to_string(local->Port);
  auto publicPage = ListenOn(kPublic, [](int fd) { AnswerWith(fd, PageAnswer()); });
  const std::string publicPageUrl =
      "http://" + std::string(kPublic) + ":" + std::to_string(publicPage->Port) + "/";

  const std::string refusal = "\": redirect from a public address to a loopback address refused";
  for (const std::string host : {"127.0.0.1", "[::1]", "[::ffff:127.0.0.1]", "2130706433",
                                 "0x7f000001", "127.1", "0.0.0.0", "localhost"}) {
    SCOPED_TRACE(host);
    const std::string target = "http://" + host + ":" + port + "/";
    auto hop = ListenOn(kPublic, [&](int fd) { AnswerWith(fd, Redirect(target)); });
    const std::string got = ErrorText(
        FetchEur(Supersam(), "http://" + std::string(kPublic) + ":" + std::to_string(hop->Port)));
    EXPECT_EQ(got.rfind("error fetching rates: Get \"http://", 0), 0u) << got;
    EXPECT_TRUE(got.ends_with(refusal)) << got;
  }
  EXPECT_EQ(local->Accepted.load(), 0) << "a refused hop reached the loopback server";

  // Within loopback, and from public to public, the page is read.
  auto loopbackOffice = ListenOn(
      "127.0.0.1", [&](int fd) { AnswerWith(fd, Redirect("http://127.1:" + port + "/")); });
  EXPECT_EQ(ErrorText(FetchEur(Supersam(),
                               "http://127.0.0.1:" + std::to_string(loopbackOffice->Port) + "/")),
            kRates);
  auto publicOffice = ListenOn(kPublic, [&](int fd) { AnswerWith(fd, Redirect(publicPageUrl)); });
  EXPECT_EQ(ErrorText(FetchEur(Supersam(), "http://" + std::string(kPublic) + ":" +
                                               std::to_string(publicOffice->Port) + "/")),
            kRates);
}

// A page read over TLS may not send the client on to plain http; a target with a user name or
// password is followed only on the origin that named it.
TEST(RedirectGuard, NoHopToHttpFromHttpsAndNoCredentialsToAnotherOrigin) {
  std::atomic<int> plainAsked{0};
  auto plain = StartRawServer([&](RawServer&, int fd) {
    ReadRequestHead(fd);
    plainAsked.fetch_add(1);
    SendAll(fd, PageAnswer());
  });
  const std::string plainUrl = "http://127.0.0.1:" + std::to_string(plain->Port) + "/";
  auto secure = StartTlsServer(tls->Cert.CertFile, tls->Cert.KeyFile, [&](TlsLink& link) {
    ReadTlsRequestHead(link);
    SendTls(link, Redirect(plainUrl));
    SSL_shutdown(link.Tls);
  });
  const std::string secureUrl = "https://127.0.0.1:" + std::to_string(secure->Port) + "/";
  EXPECT_EQ(ErrorText(FetchEur(Supersam(), secureUrl)),
            "error fetching rates: Get \"" + plainUrl + "\": redirect from https to http refused");
  EXPECT_EQ(plainAsked.load(), 0);

  // Another port is another origin. (A target on the same origin keeps its credentials: the
  // client tests of passwords in URLs follow one.)
  auto office = StartRawServer([&](RawServer&, int fd) {
    ReadRequestHead(fd);
    SendAll(fd, Redirect("http://user:secret@127.0.0.1:" + std::to_string(plain->Port) + "/"));
  });
  const std::string officeAt = "127.0.0.1:" + std::to_string(office->Port);
  EXPECT_EQ(ErrorText(FetchEur(Supersam(), "http://" + officeAt + "/")),
            "error fetching rates: Get \"http://user:***@127.0.0.1:" + std::to_string(plain->Port) +
                "/\": redirect with a user name or password to another origin refused");
  EXPECT_EQ(plainAsked.load(), 0);
  StopRawServer(*secure);
  StopRawServer(*office);
  StopRawServer(*plain);
}

}  // namespace
}  // namespace ravo::testing

int main(int argc, char** argv) {
  // Before gtest or any server starts a thread: the namespace is the process's only while it
  // has one thread.
  ravo::testing::ownNetwork = ravo::testing::JoinOwnNetwork();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
