// The readers against real servers on loopback: what the request carries, redirects, cookies,
// proxies, TLS, HTTP/2, connection reuse, compression, body size and the failure texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "base/clock.h"
#include "devkit/certificates.h"
#include "devkit/process.h"
#include "fetching/readers.h"
#include "support/http_server.h"
#include "support/raw_server.h"

namespace ravo::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// What one server saw of the requests it got.
struct SeenRequest {
  std::string Path;
  std::string Version;
  std::multimap<std::string, std::string> Headers;
  int RemotePort = 0;
};

struct Recorder {
  std::mutex Mu;
  std::vector<SeenRequest> Requests;

  void Add(const httplib::Request& req) {
    SeenRequest seen{req.path, req.version, {}, req.remote_port};
    for (const auto& [name, value] : req.headers) {
      // cpp-httplib adds the peer's and its own address as pseudo headers.
      if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
          name != "LOCAL_PORT")
        seen.Headers.emplace(name, value);
    }
    std::lock_guard lock(Mu);
    Requests.push_back(std::move(seen));
  }
  void Clear() {
    std::lock_guard lock(Mu);
    Requests.clear();
  }
  std::vector<SeenRequest> Seen() {
    std::lock_guard lock(Mu);
    return Requests;
  }
};

// Serves every reader's sample page, redirect chains under /hop/N, a page that sets a cookie, and
// error pages, recording every request.
void AddRoutes(httplib::Server& s, Recorder& rec) {
  for (const ReaderCase& r : kReaders) {
    s.Get(
        r.Path,
        [&rec, page = r.Page](const httplib::Request& req, httplib::Response& res) {
          rec.Add(req);
          res.set_content(page, "text/html");
        });
  }
  s.Get(R"(/hop/(\d+))", [&rec](const httplib::Request& req, httplib::Response& res) {
    rec.Add(req);
    const int left = std::stoi(req.matches[1]);
    if (left == 0) return res.set_content(kTadekPage, "text/html");
    res.set_redirect("/hop/" + std::to_string(left - 1), 302);
  });
  // Status N with a Location (to=... or the Tadek page) and a page without any rate table.
  s.Get(R"(/code/(\d+))", [&rec](const httplib::Request& req, httplib::Response& res) {
    rec.Add(req);
    res.status = std::stoi(req.matches[1]);
    res.set_header("Location", req.has_param("to") ? req.get_param_value("to") : "/tadek");
    // A 304 has no body; bytes after its head would be read as the next answer on the connection.
    if (res.status != 304) res.set_content("<html><body><p>Moved</p></body></html>", "text/html");
  });
  s.Get("/cookie", [&rec](const httplib::Request& req, httplib::Response& res) {
    rec.Add(req);
    res.set_header("Set-Cookie", "session=abc; Path=/");
    res.set_redirect("/tadek", 302);
  });
  s.Get(R"(/status/(\d+))", [&rec](const httplib::Request& req, httplib::Response& res) {
    rec.Add(req);
    res.status = std::stoi(req.matches[1]);
    res.set_content("<html><body><h1>Something went wrong</h1></body></html>", "text/html");
  });
}

// Certificates for the whole run. SSL_CERT_FILE must name the trusted test CA before the client
// is first used, since the client reads its settings once.
struct Certificates {
  std::string Dir;
  devkit::CertAuthority Trusted, Stranger;
  devkit::ServerCert Good;       // trusted, for 127.0.0.1 and localhost
  devkit::ServerCert WrongHost;  // trusted, for another host name only
  devkit::ServerCert Unknown;    // for 127.0.0.1, from a CA nobody trusts
};
Certificates* certs = nullptr;

// Without its certificates no TLS case means anything: openssl's failure ends the run.
template <class T>
T Made(base::Result<T> made) {
  if (!made.Ok()) {
    std::fprintf(stderr, "%s\n", made.Error->Text.c_str());
    std::abort();
  }
  return std::move(made.Value);
}

// One plain and one TLS server for the whole run, since a server that a client still holds an
// idle connection to takes a while to stop.
struct Servers {
  Recorder Seen;
  std::unique_ptr<HttpServer> Plain;
  std::unique_ptr<HttpServer> Tls;
};
Servers* servers = nullptr;

std::unique_ptr<HttpServer> StartQuickToStop(std::unique_ptr<httplib::Server> s) {
  s->set_keep_alive_timeout(1);
  return StartHttpServer(std::move(s));
}

struct Environment : ::testing::Environment {
  void SetUp() override {
    certs = new Certificates;
    certs->Dir = devkit::MakeTempDir("ravo-fetch-tls-");
    constexpr int kDays = 2;
    certs->Trusted = Made(devkit::MakeCertAuthority(certs->Dir, "trusted-ca", kDays));
    certs->Stranger = Made(devkit::MakeCertAuthority(certs->Dir, "stranger-ca", kDays));
    certs->Good = Made(devkit::IssueServerCert(certs->Trusted, certs->Dir, "good",
                                               {"DNS:localhost", "IP:127.0.0.1"}, kDays));
    certs->WrongHost = Made(IssueServerCert(certs->Trusted, certs->Dir, "wrong-host",
                                            {"DNS:rates.example.invalid"}, kDays));
    certs->Unknown =
        Made(IssueServerCert(certs->Stranger, certs->Dir, "unknown", {"IP:127.0.0.1"}, kDays));
    setenv("SSL_CERT_FILE", certs->Trusted.CertFile.c_str(), 1);

    servers = new Servers;
    auto plain = std::make_unique<httplib::Server>();
    AddRoutes(*plain, servers->Seen);
    servers->Plain = StartQuickToStop(std::move(plain));
    auto tls = std::make_unique<httplib::SSLServer>(certs->Good.CertFile.c_str(),
                                                    certs->Good.KeyFile.c_str());
    AddRoutes(*tls, servers->Seen);
    servers->Tls = StartQuickToStop(std::move(tls));
  }
  void TearDown() override {
    StopHttpServer(*servers->Plain);
    StopHttpServer(*servers->Tls);
    delete servers;
    devkit::RemoveTree(certs->Dir);
    delete certs;
  }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// Each test starts with an empty record of requests.
class ReaderCalls : public ::testing::Test {
 protected:
  void SetUp() override { servers->Seen.Clear(); }
};

TEST_F(ReaderCalls, ReadTheirPagesOverPlainHttpAndTlsSendingNoHeaderOfTheirOwn) {
  for (const ReaderCase& r : kReaders) {
    for (const std::string& base :
         {BaseUrl(*servers->Plain), BaseUrl(*servers->Tls, "localhost")}) {
      SCOPED_TRACE(std::string(r.Office.Key) + " at " + base);
      const auto got = FetchEur(r, base + r.Path);
      ASSERT_TRUE(got.Ok()) << ErrorText(got);
      EXPECT_EQ(got.Value.BuyRate, r.Buy);
      EXPECT_EQ(got.Value.SellRate, r.Sell);
    }
  }
  const auto seen = servers->Seen.Seen();
  ASSERT_EQ(seen.size(), 2 * kReaders.size()) << "a request from each reader to each server";
  for (const SeenRequest& req : seen) {
    EXPECT_EQ(req.Version, "HTTP/1.1");
    std::set<std::string> names;
    for (const auto& [name, value] : req.Headers) names.insert(name);
    // Only what the client adds by itself; in particular no Accept-Encoding and no Cookie.
    EXPECT_EQ(names, (std::set<std::string>{"Accept", "Host", "User-Agent"}));
    EXPECT_EQ(req.Headers.find("User-Agent")->second, "ravo/0.1");
  }
}

TEST_F(ReaderCalls, FollowARedirectChainOfTenRequestsButNotEleven) {
  const std::string base = BaseUrl(*servers->Plain);
  const auto ten = FetchEur(Tadek(), base + "/hop/9");
  ASSERT_TRUE(ten.Ok()) << ErrorText(ten);
  EXPECT_EQ(ten.Value.BuyRate, "428.40");
  EXPECT_EQ(servers->Seen.Seen().size(), 10u);

  const auto eleven = FetchEur(Tadek(), base + "/hop/10");
  // The failing request is the tenth, whose answer would need an eleventh.
  EXPECT_EQ(ErrorText(eleven),
            "Error with fetching: Get \"" + base + "/hop/1\": stopped after 10 redirects");
  EXPECT_TRUE(eleven.Value.BuyRate.empty() && eleven.Value.SellRate.empty());
  EXPECT_EQ(servers->Seen.Seen().size(), 20u);
}

TEST_F(ReaderCalls, FollowExactlyTheFiveRedirectCodesAndReadAnyOtherAnswerAsThePage) {
  const std::string base = BaseUrl(*servers->Plain);
  for (const int code : {300, 301, 302, 303, 304, 305, 306, 307, 308, 310, 399}) {
    SCOPED_TRACE(code);
    servers->Seen.Clear();
    const auto got = FetchEur(Tadek(), base + "/code/" + std::to_string(code));
    const bool followed = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
    if (followed) {
      ASSERT_TRUE(got.Ok()) << ErrorText(got);
      EXPECT_EQ(got.Value.BuyRate, Tadek().Buy);
      EXPECT_EQ(servers->Seen.Seen().size(), 2u);
    } else {
      EXPECT_EQ(ErrorText(got), Tadek().NotFoundEur);
      EXPECT_EQ(servers->Seen.Seen().size(), 1u);
    }
  }
  // A redirect code with an empty Location names no target: it is the final answer.
  EXPECT_EQ(ErrorText(FetchEur(Tadek(), base + "/code/301?to=")), Tadek().NotFoundEur);
}

// A redirect is no response: whatever fails on the way to the final answer, on any hop, is a
// failure to fetch, naming the request that failed.
TEST_F(ReaderCalls, FailToFetchWhenAnyHopOfARedirectChainFails) {
  const std::string base = BaseUrl(*servers->Plain);
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/rates";
  for (const ReaderCase& r : kReaders) {
    for (const char* code : {"301", "302", "303", "307", "308"}) {
      SCOPED_TRACE(std::string(r.Office.Key) + " " + code);
      const auto got = FetchEur(r, base + "/code/" + code + "?to=" + refused);
      EXPECT_EQ(ErrorText(got).rfind(r.FetchPrefix + ("Get \"" + refused + "\": "), 0), 0u)
          << ErrorText(got);
    }
  }
  // A redirect whose own body breaks off.
  auto cut = StartRawServer([](RawServer&, int fd) {
    ReadRequestHead(fd);
    SendAll(fd, "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 100\r\n\r\nabc");
  });
  const std::string url = "http://127.0.0.1:" + std::to_string(cut->Port) + "/";
  for (const ReaderCase& r : kReaders) {
    const auto got = FetchEur(r, url);
    EXPECT_EQ(ErrorText(got).rfind(r.FetchPrefix + ("Get \"" + url + "\": "), 0), 0u)
        << ErrorText(got);
  }
  StopRawServer(*cut);
}

TEST_F(ReaderCalls, NeverSendCookiesBack) {
  const std::string base = BaseUrl(*servers->Plain);
  ASSERT_TRUE(FetchEur(Tadek(), base + "/cookie").Ok());  // cookie set, then redirected
  ASSERT_TRUE(FetchEur(Tadek(), base + "/cookie").Ok());  // a second call to the same host
  const auto seen = servers->Seen.Seen();
  ASSERT_EQ(seen.size(), 4u);
  for (const SeenRequest& req : seen) EXPECT_EQ(req.Headers.count("Cookie"), 0u) << req.Path;
}

TEST_F(ReaderCalls, IgnoreProxiesNamedInTheEnvironment) {
  auto proxy = StartRawServer([](RawServer&, int fd) {
    SendAll(fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
  });
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy->Port);
  const char* names[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                         "HTTPS_PROXY", "ALL_PROXY",  "all_proxy"};
  for (const char* name : names) setenv(name, proxyUrl.c_str(), 1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");

  const auto plain = FetchEur(Supersam(), BaseUrl(*servers->Plain) + Supersam().Path);
  const auto tls = FetchEur(Supersam(), BaseUrl(*servers->Tls) + Supersam().Path);

  for (const char* name : names) unsetenv(name);
  StopRawServer(*proxy);
  EXPECT_TRUE(plain.Ok()) << ErrorText(plain);
  EXPECT_TRUE(tls.Ok()) << ErrorText(tls);
  EXPECT_EQ(proxy->Accepted.load(), 0);
  EXPECT_EQ(servers->Seen.Seen().size(), 2u);
}

TEST_F(ReaderCalls, SpeakHttp2WithAServerThatOnlySpeaksHttp2) {
  const std::string docroot = devkit::MakeTempDir("ravo-h2-");
  devkit::WriteFile(docroot + "/tabela.htm", kKwadratPage);
  Nghttpd h2 =
      StartNghttpd(docroot, certs->Good.CertFile, certs->Good.KeyFile, certs->Dir + "/nghttpd.log");
  ASSERT_GT(h2.Server.Pid, 0) << devkit::ReadFile(certs->Dir + "/nghttpd.log");
  const auto got =
      FetchEur(Kwadrat(), "https://127.0.0.1:" + std::to_string(h2.Port) + "/tabela.htm");
  StopNghttpd(h2);
  devkit::RemoveTree(docroot);
  ASSERT_TRUE(got.Ok()) << ErrorText(got);
  EXPECT_EQ(got.Value.BuyRate, "4.2500");
  EXPECT_EQ(got.Value.SellRate, "4.3200");
}

TEST_F(ReaderCalls, ReuseTheConnectionForTheNextCallToTheSameHost) {
  for (const std::string& base : {BaseUrl(*servers->Plain), BaseUrl(*servers->Tls)}) {
    ASSERT_TRUE(FetchEur(Kwadrat(), base + Kwadrat().Path).Ok());
    ASSERT_TRUE(FetchEur(Kwadrat(), base + Kwadrat().Path).Ok());
  }
  const auto seen = servers->Seen.Seen();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].RemotePort, seen[1].RemotePort) << "plain http opened a second connection";
  EXPECT_EQ(seen[2].RemotePort, seen[3].RemotePort) << "https opened a second connection";
}

// Failures before any response: the fetch text wrapping `Get "URL": reason`.
TEST_F(ReaderCalls, FailToFetchWithTheRequestAndItsUrlNamed) {
  auto trust = [](const devkit::ServerCert& cert) {
    auto s = std::make_unique<httplib::SSLServer>(cert.CertFile.c_str(), cert.KeyFile.c_str());
    s->Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kSupersamPage, "text/html");
    });
    return StartQuickToStop(std::move(s));
  };
  auto unknownCa = trust(certs->Unknown);
  auto wrongHost = trust(certs->WrongHost);
  const struct {
    const char* What;
    std::string Url;
  } cases[] = {
      {"certificate from an unknown CA", BaseUrl(*unknownCa) + "/"},
      {"certificate for another host", BaseUrl(*wrongHost) + "/"},
      {"connection refused", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"},
      // A label over 63 characters: the resolver refuses it without sending a query anywhere.
      {"unknown host", "http://" + std::string(64, 'r') + ".test/"},
      // The reserved domain is refused without a lookup; the placeholders live there.
      {"name under .invalid", "https://kantor-tadek.invalid"},
      {"name under .invalid, any case", "http://Rates.INVALID./tabela.htm"},
      {"scheme other than http(s)", "file:///etc/hostname"},
  };
  for (const auto& c : cases) {
    for (const ReaderCase& r : kReaders) {
      SCOPED_TRACE(std::string(c.What) + ", " + std::string(r.Office.Key));
      const auto got = FetchEur(r, c.Url);
      const std::string prefix = std::string(r.FetchPrefix) + "Get \"" + c.Url + "\": ";
      ASSERT_FALSE(got.Ok());
      EXPECT_EQ(got.Error->Text.rfind(prefix, 0), 0u) << got.Error->Text;
      EXPECT_GT(got.Error->Text.size(), prefix.size()) << "no reason given";
      EXPECT_TRUE(got.Value.BuyRate.empty() && got.Value.SellRate.empty());
    }
  }
  StopHttpServer(*unknownCa);
  StopHttpServer(*wrongHost);
}

TEST_F(ReaderCalls, ReturnAUrlThatDoesNotParseUnwrapped) {
  for (const ReaderCase& r : kReaders) {
    for (const char* url : {"", "rates page", "http://[::1/"}) {
      const auto got = r.Read(base::NewDeadline(seconds(10)), url, "EUR");
      ASSERT_FALSE(got.Ok());
      EXPECT_EQ(got.Error->Text.rfind(std::string("parse \"") + url + "\": ", 0), 0u)
          << got.Error->Text;
    }
  }
}

TEST_F(ReaderCalls, ReadErrorPagesAndCompressedBodiesAsPagesWithoutTheTable) {
  auto gzipped = std::make_unique<httplib::Server>();
  const std::string dir = devkit::MakeTempDir("ravo-gzip-");
  devkit::WriteFile(dir + "/page.html", kKwadratPage);
  ASSERT_EQ(devkit::RunCommand({"gzip", "-n", dir + "/page.html"}), 0);
  const std::string compressed = devkit::ReadFile(dir + "/page.html.gz");
  devkit::RemoveTree(dir);
  gzipped->Get("/tabela.htm", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(compressed, "text/html");
  });
  auto gz = StartQuickToStop(std::move(gzipped));

  for (const ReaderCase& r : kReaders) {
    for (const std::string& url :
         {BaseUrl(*servers->Plain) + "/status/404", BaseUrl(*servers->Plain) + "/status/500",
          BaseUrl(*gz) + "/tabela.htm"}) {
      SCOPED_TRACE(std::string(r.Office.Key) + " " + url);
      EXPECT_EQ(ErrorText(FetchEur(r, url)), r.NotFoundEur);
    }
  }
  StopHttpServer(*gz);
}

TEST_F(ReaderCalls, StopReadingABodyPastSixteenMebibytes) {
  auto huge = StartRawServer([](RawServer& s, int fd) {
    ReadRequestHead(fd);
    const size_t total = size_t{100} << 20;
    if (!SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                         std::to_string(total) + "\r\n\r\n"))
      return;
    const std::string chunk(1 << 16, 'a');
    for (size_t sent = 0; sent < total && !s.Stopping.load(); sent += chunk.size())
      if (!SendAll(fd, chunk)) return;  // the client stopped reading
  });
  const std::string url = "http://127.0.0.1:" + std::to_string(huge->Port) + "/";
  for (const ReaderCase& r : kReaders) {
    const auto got = FetchEur(r, url);
    EXPECT_EQ(ErrorText(got),
              std::string(r.ParsePrefix) + "Get \"" + url + "\": response body larger than 16 MiB");
    // The parse text, as the readers write it after the headers; but the page never came whole.
    ASSERT_TRUE(got.Error);
    EXPECT_EQ(got.Error->Kind, base::FailureKind::Fetch);
  }
  StopRawServer(*huge);
}

// Beside the reader's result, what the exchange told: the final response's status, and whether
// it went to an address that is not loopback. The failure says which step failed by its kind.
TEST_F(ReaderCalls, TellTheStatusAndWhereTheyWentBesideTheResult) {
  const base::Deadline deadline = base::NewDeadline(seconds(10));
  for (const ReaderCase& r : kReaders) {
    SCOPED_TRACE(r.Office.Key);
    const struct {
      std::string Url;
      int Status;
      std::optional<base::FailureKind> Kind;
    } cases[] = {
        {BaseUrl(*servers->Plain) + r.Path, 200, std::nullopt},
        {BaseUrl(*servers->Tls, "localhost") + r.Path, 200, std::nullopt},
        {BaseUrl(*servers->Plain) + "/status/404", 404, base::FailureKind::NotFound},
        {BaseUrl(*servers->Plain) + "/code/310", 310, base::FailureKind::NotFound},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", 0, base::FailureKind::Fetch},
        {"http://[::1", 0, base::FailureKind::Fetch},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Url);
      const fetching_data::RatesReading got =
          fetching_data::ReadRates(r.Office.Page, deadline, c.Url, "EUR");
      EXPECT_EQ(got.HttpStatus, c.Status);
      EXPECT_FALSE(got.LeftThisMachine) << "loopback all the way";
      EXPECT_EQ(got.Rates.Error ? std::optional(got.Rates.Error->Kind) : std::nullopt, c.Kind);
    }
  }
  base::ReleaseDeadline(deadline);
}

TEST_F(ReaderCalls, GiveUpAtOnceWhenTheCallerReleasesTheDeadline) {
  auto silent = StartRawServer([](RawServer& s, int) { WaitWhileRunning(s, seconds(30)); });
  const std::string url = "http://127.0.0.1:" + std::to_string(silent->Port) + "/";
  const base::Deadline deadline = base::NewDeadline(seconds(60));
  std::thread releaser([&] {
    std::this_thread::sleep_for(milliseconds(200));
    base::ReleaseDeadline(deadline);
  });
  const auto started = base::Clock::now();
  const auto got = fetching_data::FetchRatesC2(deadline, url, "EUR");
  releaser.join();
  EXPECT_LT(base::Clock::now() - started, seconds(5));
  EXPECT_EQ(ErrorText(got).rfind("error fetching rates: Get \"" + url + "\": ", 0), 0u)
      << ErrorText(got);
  StopRawServer(*silent);
}

}  // namespace
}  // namespace ravo::testing
