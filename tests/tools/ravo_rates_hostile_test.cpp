// ravo-rates run as a program against hostile servers on loopback: HTTP/2 floods of frames that
// carry no page bytes end each read by its deadline, for one office and for all three at once,
// and a failure that names a URL of 99 KB stays a line a terminal can show, in text and JSON.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "devkit/certificates.h"
#include "devkit/process.h"
#include "support/h2_server.h"
#include "support/raw_server.h"
#include "support/sample_pages.h"

namespace ravo::testing {
namespace {

using std::chrono::seconds;

struct ToolRun {
  int Status;
  std::string Out;
  std::string Err;
  base::Clock::duration Took;
};

// Runs ravo-rates with `args` and `env` added to its environment, with no settings file.
ToolRun RavoRates(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  const std::string dir = devkit::MakeTempDir("ravo-rates-hostile-");
  devkit::Launch launch;
  launch.Argv = {RAVO_RATES_BIN};
  launch.Argv.insert(launch.Argv.end(), args.begin(), args.end());
  launch.Env = {"XDG_CONFIG_HOME=" + dir};
  launch.Env.insert(launch.Env.end(), env.begin(), env.end());
  launch.Out = devkit::Sink::File;
  launch.OutFile = dir + "/out";
  launch.Err = devkit::Sink::File;
  launch.ErrFile = dir + "/err";
  const auto started = base::Clock::now();
  // A run that hangs is killed after 20 s: status -1.
  const int status = devkit::RunToEnd(launch, std::chrono::seconds(20)).value_or(-1);
  ToolRun run{status, devkit::ReadFile(dir + "/out"), devkit::ReadFile(dir + "/err"),
              base::Clock::now() - started};
  devkit::RemoveTree(dir);
  return run;
}

struct Tls {
  std::string Dir;
  std::string CaFile;
  devkit::ServerCert Cert;
};

Tls MakeTls() {
  Tls tls{devkit::MakeTempDir("ravo-rates-tls-"), {}, {}};
  const base::Result<devkit::CertAuthority> ca = devkit::MakeCertAuthority(tls.Dir, "ca", 2);
  EXPECT_TRUE(ca.Ok()) << ca.Error->Text;
  tls.CaFile = ca.Value.CertFile;
  const base::Result<devkit::ServerCert> cert =
      devkit::IssueServerCert(ca.Value, tls.Dir, "server", {"IP:127.0.0.1"}, 2);
  EXPECT_TRUE(cert.Ok()) << cert.Error->Text;
  tls.Cert = cert.Value;
  return tls;
}

// Floods that would last 30 s: each read ends by its office's deadline of at most 10 s (and,
// with the client's bound on bytes without a response, long before it).
TEST(RavoRatesHostile, FloodsOfFramesEndEveryReadByItsDeadline) {
  const Tls tls = MakeTls();
  const std::vector<std::string> env = {"SSL_CERT_FILE=" + tls.CaFile};
  const H2Flood floods[] = {H2Flood::EmptyData, H2Flood::Priority, H2Flood::UnknownType};
  std::vector<std::unique_ptr<RawServer>> servers;
  for (H2Flood f : floods)
    servers.push_back(StartH2Flood(tls.Cert.CertFile, tls.Cert.KeyFile, f, seconds(30)));
  auto supersam = StartRawServer([](RawServer&, int fd) {
    ReadRequestHead(fd);
    SendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(kSupersamPage));
  });

  std::vector<ToolRun> runs(std::size(floods) + 1);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(floods); ++i) {
    threads.emplace_back([&, i] {
      runs[i] = RavoRates({"kwadrat", "EUR", "--url",
                           "https://127.0.0.1:" + std::to_string(servers[i]->Port) + "/tabela.htm"},
                          env);
    });
  }
  // All three offices, two of them flooding.
  threads.emplace_back([&] {
    std::vector<std::string> hosts = env;
    hosts.push_back("RAVO_TADEK_HOST=127.0.0.1:" + std::to_string(servers[0]->Port));
    hosts.push_back("RAVO_KWADRAT_HOST=127.0.0.1:" + std::to_string(servers[1]->Port));
    hosts.push_back("RAVO_SUPERSAM_HOST=127.0.0.1:" + std::to_string(supersam->Port));
    runs.back() = RavoRates({"all", "EUR"}, hosts);
  });
  for (std::thread& t : threads) t.join();
  for (auto& s : servers) StopRawServer(*s);
  StopRawServer(*supersam);
  devkit::RemoveTree(tls.Dir);

  const char* names[] = {"empty DATA", "PRIORITY", "unknown frames", "all, two floods"};
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(names[i]);
    std::printf("%s: %lld ms\n", names[i],
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(runs[i].Took).count()));
    EXPECT_EQ(runs[i].Status, 1) << runs[i].Out << runs[i].Err;
    EXPECT_LT(runs[i].Took, seconds(12));
    const bool one = i < std::size(floods);
    EXPECT_TRUE(!one || runs[i].Err.starts_with("ravo-rates: error ")) << runs[i].Err;
  }
  EXPECT_NE(runs.back().Out.find("supersam  4.260"), std::string::npos) << runs.back().Out;
}

TEST(RavoRatesHostile, AFailureNamingAHugeUrlStaysShort) {
  const std::string path = "/" + std::string(99 * 1024, 'p');
  auto server = StartRawServer([&](RawServer&, int fd) {
    ReadRequestHead(fd);
    SendAll(fd, "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(ClosedPort()) +
                    path + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  const std::string url = "http://127.0.0.1:" + std::to_string(server->Port) + "/";
  const ToolRun text = RavoRates({"supersam", "EUR", "--url", url}, {});
  const ToolRun json = RavoRates({"--json", "supersam", "EUR", "--url", url}, {});
  StopRawServer(*server);

  EXPECT_EQ(text.Status, 1);
  EXPECT_EQ(text.Err.rfind("ravo-rates: error fetching rates: Get \"http://127.0.0.1:", 0), 0u)
      << text.Err.substr(0, 200);
  EXPECT_NE(text.Err.find("\xe2\x80\xa6\": "), std::string::npos) << text.Err.substr(0, 600);
  EXPECT_LT(text.Err.size(), 800u);
  const nlohmann::json parsed = nlohmann::json::parse(json.Out, nullptr, false);
  ASSERT_TRUE(parsed.is_object()) << json.Out.substr(0, 200);
  const std::string error = parsed.value("error", "");
  EXPECT_EQ(error.rfind("error fetching rates: Get \"http://127.0.0.1:", 0), 0u) << error;
  EXPECT_LT(error.size(), 700u);
}

// A page that did not come whole is a fetch failure, whatever its text says: a body cut short by
// the time bound, megabytes without any of the response after its headers, trailers without
// end. The text is the office's parse text, as the readers write it once the headers are in.
TEST(RavoRatesHostile, APageThatDidNotComeWholeIsAFetchFailure) {
  const Tls tls = MakeTls();
  auto stalls = StartRawServer([](RawServer& server, int fd) {
    ReadRequestHead(fd);
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<html><body><table>");
    WaitWhileRunning(server, std::chrono::seconds(30));
  });
  auto trailers = StartRawServer([](RawServer& server, int fd) {
    ReadRequestHead(fd);
    SendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n");
    const std::string line = "X-Trailer: " + std::string(100, 't') + "\r\n";
    while (!server.Stopping && SendAll(fd, line)) {
    }
  });
  auto flood = StartH2Flood(tls.Cert.CertFile, tls.Cert.KeyFile, H2Flood::EmptyData, seconds(30));
  const struct {
    const char* Name;
    std::string Office, Url;
  } cases[] = {
      {"a body cut short by the time bound", "supersam",
       "http://127.0.0.1:" + std::to_string(stalls->Port) + "/"},
      {"trailers without end", "supersam",
       "http://127.0.0.1:" + std::to_string(trailers->Port) + "/"},
      {"megabytes without any of the response", "kwadrat",
       "https://127.0.0.1:" + std::to_string(flood->Port) + "/tabela.htm"},
  };
  std::vector<ToolRun> runs(std::size(cases));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(cases); ++i)
    threads.emplace_back([&, i] {
      runs[i] = RavoRates({"--json", cases[i].Office, "EUR", "--url", cases[i].Url},
                          {"SSL_CERT_FILE=" + tls.CaFile});
    });
  for (std::thread& t : threads) t.join();
  for (auto* server : {stalls.get(), trailers.get(), flood.get()}) StopRawServer(*server);
  devkit::RemoveTree(tls.Dir);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_EQ(runs[i].Status, 1);
    const nlohmann::json o = nlohmann::json::parse(runs[i].Out, nullptr, false);
    ASSERT_TRUE(o.is_object()) << runs[i].Out;
    EXPECT_EQ(o["errorKind"], "fetch") << o["error"];
    EXPECT_EQ(o.value("error", "").rfind("error parsing HTML: Get \"", 0), 0u) << o["error"];
    EXPECT_EQ(o["httpStatus"], 200) << "the headers came";
  }
}

// The file of extra authorities is read once, at start: a pipe put in its place before the TLS
// handshake (where libcurl would open it again) changes nothing, and a pipe named by
// SSL_CERT_FILE fails the request at once. Neither is ever waited for.
TEST(RavoRatesHostile, AnAuthoritiesFileSwappedForAPipeIsNeverOpenedAgain) {
  const Tls tls = MakeTls();
  const std::string ca = tls.Dir + "/extra.pem", pipe = tls.Dir + "/pipe";
  std::filesystem::copy_file(tls.CaFile, ca);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Takes the ClientHello and answers nothing more.
  auto https = StartRawServer([](RawServer& s, int fd) {
    char hello[512];
    if (recv(fd, hello, sizeof hello, 0) <= 0) return;
    WaitWhileRunning(s, std::chrono::seconds(2));
  });
  const std::string target = "https://127.0.0.1:" + std::to_string(https->Port) + "/tabela.htm";
  // The first request, over plain http, puts the pipe where the file was, then sends the client
  // on to https: the handshake comes after the swap.
  auto swapper = StartRawServer([&](RawServer&, int fd) {
    ReadRequestHead(fd);
    std::filesystem::rename(pipe, ca);
    SendAll(fd, "HTTP/1.1 302 Found\r\nLocation: " + target +
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  const std::string url = "http://127.0.0.1:" + std::to_string(swapper->Port) + "/";
  ToolRun run = RavoRates({"kwadrat", "EUR", "--url", url}, {"RAVO_CA_FILE=" + ca});
  EXPECT_EQ(run.Status, 1) << "-1: it hung on the pipe";
  EXPECT_LT(run.Took, seconds(8));
  EXPECT_TRUE(run.Err.starts_with("ravo-rates: error fetching rates: Get \"" + target + "\": "))
      << run.Err;
  StopRawServer(*swapper);

  // The pipe named by SSL_CERT_FILE, which nothing checked at start.
  run = RavoRates({"--json", "kwadrat", "EUR", "--url", target}, {"SSL_CERT_FILE=" + ca});
  EXPECT_EQ(run.Status, 1) << "-1: it hung on the pipe";
  EXPECT_LT(run.Took, seconds(2));
  const nlohmann::json o = nlohmann::json::parse(run.Out, nullptr, false);
  ASSERT_TRUE(o.is_object()) << run.Out;
  EXPECT_EQ(o["error"], "error fetching rates: Get \"" + target + "\": SSL_CERT_FILE: \"" + ca +
                            "\" is not a regular file");
  EXPECT_EQ(o["errorKind"], "fetch");
  StopRawServer(*https);
  devkit::RemoveTree(tls.Dir);
}

}  // namespace
}  // namespace ravo::testing
