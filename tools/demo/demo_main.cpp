// ravo-demo-offices: the exchange offices of the office table on loopback, for trying Ravo
// without the real ones.
//
// The offices whose scheme is HTTPS answer over HTTPS with HTTP/2 (nghttpx in front, with a
// certificate from a certificate authority that the demo makes), the others over plain HTTP,
// all on loopback, each on its own port in the table's order and the mode switch on the next.
// The rates move a little from request to request. Each office can be switched at run time:
//   ok       normal pages
//   slow     answers after 3 s (the loading bars show a while)
//   fail     an HTTP 500 error page (the reader finds no rate table)
//   missing  the page lacks the row of the program's last currency
//   down     the office stops listening (connections are refused)
// by `curl 'http://127.0.0.1:CONTROL/mode?office=tadek&set=slow'` or `--mode tadek=slow`.
// `curl 'http://127.0.0.1:CONTROL/in-flight?office=kwadrat'` tells how many requests the office
// is answering at the moment (a slow one holds each for 3 s).
//
// Usage: ravo-demo-offices --help. --steady keeps the rates fixed (for tests and screenshots).
// --offices writes one line per office of the table, its key and its host setting, and ends:
// the scripts take the offices from it.
// With --base-port 0 it picks free ports. When ready it prints one line of shell settings that
// point Ravo at it, then "ready".
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "devkit/certificates.h"
#include "devkit/options.h"
#include "devkit/process.h"
#include "pages.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/office_table.h"

namespace {

enum class Mode { Ok, Slow, Fail, Missing, Down };

std::optional<Mode> ModeOf(const std::string& s) {
  static const std::map<std::string, Mode> modes = {{"ok", Mode::Ok},
                                                    {"slow", Mode::Slow},
                                                    {"fail", Mode::Fail},
                                                    {"missing", Mode::Missing},
                                                    {"down", Mode::Down}};
  const auto it = modes.find(s);
  if (it == modes.end()) return std::nullopt;
  return it->second;
}

// A certificate authority and a server certificate for localhost, made once in `dir` and kept
// for later runs.
base::Result<void> MakeCertificates(const std::string& dir) {
  constexpr int kDays = 3650;
  if (access((dir + "/ca.pem").c_str(), R_OK) == 0 &&
      access((dir + "/server.pem").c_str(), R_OK) == 0)
    return {};
  const auto ca = ravo::devkit::MakeCertAuthority(dir, "ca", kDays);
  if (!ca.Ok()) return {ca.Error};
  const auto server = ravo::devkit::IssueServerCert(
      ca.Value, dir, "server", {"DNS:localhost", "IP:127.0.0.1", "IP:::1"}, kDays);
  return {server.Error};
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
  close(fd);
  return ok ? ntohs(a.sin_port) : 0;
}

struct Office {
  std::string Key;
  bool Tls = false;
  int Port = 0;  // the public port
  std::atomic<Mode> M{Mode::Ok};
  std::atomic<int> InFlight{0};  // requests being answered
  // Backend: plain HTTP on loopback (behind nghttpx for TLS offices, public for the others).
  std::unique_ptr<httplib::Server> Server;
  int BackendPort = 0;
  std::thread ServerThread;
  ravo::devkit::Process Front;  // nghttpx
};

std::atomic<bool> gSteady{false};
std::mutex gRngMu;
std::mt19937 gRng{std::random_device{}()};

// The rates the offices quote before the noise: every currency that the program offers, and
// one more that it does not. A currency without a rate of its own here gets a made-up one.
std::vector<demo::CurrencyRate> BaseRates() {
  const std::vector<demo::CurrencyRate> known = {{"USD", "dolar", 3.98, 4.04},
                                                 {"EUR", "euro", 4.26, 4.31},
                                                 {"GBP", "funt", 4.95, 5.06},
                                                 {"CHF", "frank", 4.52, 4.61}};
  std::vector<demo::CurrencyRate> rates;
  for (const ravo::utilities::CurrencyFacts& c : ravo::utilities::kCurrencies) {
    const std::string code(c.Code);
    bool found = false;
    for (const demo::CurrencyRate& k : known) {
      if (k.Code != code) continue;
      rates.push_back(k);
      found = true;
    }
    if (found) continue;
    unsigned spread = 0;
    for (const char ch : code) spread = spread * 31 + static_cast<unsigned char>(ch);
    const double buy = 1.0 + static_cast<double>(spread % 400) / 100.0;
    rates.push_back({code, "waluta", buy, buy * 1.02});
  }
  for (const demo::CurrencyRate& k : known) {
    bool listed = false;
    for (const demo::CurrencyRate& r : rates) listed = listed || r.Code == k.Code;
    if (!listed) rates.push_back(k);
  }
  return rates;
}

// The currency that the mode "missing" leaves out: the last one that the program offers.
std::string MissingCode() {
  return std::string(ravo::utilities::kCurrencies.back().Code);
}

// Today's rates with a little noise, different on every request; all but MissingCode() when
// `withLast` is false.
std::vector<demo::CurrencyRate> CurrentRates(bool withLast) {
  std::lock_guard lock(gRngMu);
  std::uniform_real_distribution<double> wiggle(-0.004, 0.004);
  std::vector<demo::CurrencyRate> rates = BaseRates();
  if (!withLast) std::erase_if(rates, [](const auto& r) { return r.Code == MissingCode(); });
  for (demo::CurrencyRate& r : rates) {
    const double d = gSteady ? 0.0 : wiggle(gRng);
    r.Buy += d;
    r.Sell += d;
  }
  return rates;
}

std::string PageOf(const std::string& key, bool withLast) {
  return demo::OfficePage(key, CurrentRates(withLast));
}

void StartBackend(Office& o) {
  o.Server = std::make_unique<httplib::Server>();
  o.Server->set_keep_alive_timeout(2);  // stopping an office waits out idle connections
  o.Server->set_tcp_nodelay(true);      // no 40 ms delayed-ACK stall on kept-alive connections
  Office* office = &o;
  o.Server->Get(".*", [office](const httplib::Request&, httplib::Response& res) {
    ++office->InFlight;
    struct Done {
      Office* O;
      ~Done() { --O->InFlight; }
    } done{office};
    const Mode m = office->M.load();
    if (m == Mode::Slow) std::this_thread::sleep_for(std::chrono::seconds(3));
    if (m == Mode::Fail) {
      res.status = 500;
      res.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>",
                      "text/html; charset=utf-8");
      return;
    }
    res.set_content(PageOf(office->Key, m != Mode::Missing), "text/html; charset=utf-8");
  });
  const int want = o.Tls ? 0 : o.Port;
  if (want == 0)
    o.BackendPort = o.Server->bind_to_any_port("127.0.0.1");
  else
    o.BackendPort = o.Server->bind_to_port("127.0.0.1", want) ? want : -1;
  httplib::Server* s = o.Server.get();
  o.ServerThread = std::thread([s] { s->listen_after_bind(); });
}

void StopBackend(Office& o) {
  if (!o.Server) return;
  o.Server->stop();
  if (o.ServerThread.joinable()) o.ServerThread.join();
  o.Server.reset();
}

void StartFront(Office& o, const std::string& dir) {
  ravo::devkit::Launch nghttpx;  // its output discarded
  nghttpx.Argv = {"nghttpx",
                  "--conf=/dev/null",
                  "--frontend=127.0.0.1," + std::to_string(o.Port),
                  "--backend=127.0.0.1," + std::to_string(o.BackendPort),
                  "--workers=1",
                  "--no-ocsp",
                  "--errorlog-file=/dev/null",
                  dir + "/server.key",
                  dir + "/server.pem"};
  nghttpx.ParentDeathSignal = SIGTERM;
  o.Front = ravo::devkit::Start(nghttpx);
}

void StopFront(Office& o) {
  ravo::devkit::Stop(o.Front);
}
// Brings the office's public listener in line with its mode.
void Apply(Office& o, const std::string& dir) {
  const bool down = o.M.load() == Mode::Down;
  if (o.Tls) {
    if (down)
      StopFront(o);
    else if (o.Front.Pid <= 0)
      StartFront(o, dir);
  } else {
    if (down)
      StopBackend(o);
    else if (!o.Server)
      StartBackend(o);
  }
}

bool WaitForPort(int port) {
  for (int i = 0; i < 200; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

volatile sig_atomic_t gStop = 0;

// The offices' keys as the usage lines show them: "tadek|kwadrat|supersam".
std::string OfficeKeys() {
  std::string keys;
  for (const ravo::utilities::OfficeFacts& o : ravo::utilities::kOffices)
    keys.append(keys.empty() ? "" : "|").append(o.Key);
  return keys;
}

constexpr ravo::devkit::OptionRule kOptions[] = {
    {"--state-dir", "DIR",
     "where the certificates and the offices' files go (/tmp/ravo-demo-offices)"},
    {"--base-port", "N", "the first office's port (8441), the others after it; 0: free ports"},
    {"--mode", "OFFICE=MODE", "the office's mode at start (ok, slow, fail, missing, down)", true},
    {"--steady", "", "rates that do not move"},
    {"--offices", "", "write each office's key and host setting, a line each, and end"},
};
const ravo::devkit::CommandSpec kSpec{"ravo-demo-offices", kOptions, ""};

}  // namespace

int main(int argc, char** argv) {
  const ravo::devkit::CommandLine line = ravo::devkit::ReadCommandLineOrExit(kSpec, argc, argv);
  if (!line.Operands.empty()) ravo::devkit::ExitWithUsage(kSpec, "unexpected " + line.Operands[0]);
  std::string dir = "/tmp/ravo-demo-offices";
  int base = 8441;
  std::vector<std::pair<std::string, Mode>> modes;
  for (const ravo::devkit::GivenOption& g : line.Options) {
    const std::string_view name = g.Rule->Name;
    if (name == "--offices") {
      for (const ravo::utilities::OfficeFacts& o : ravo::utilities::kOffices) {
        std::printf("%.*s %.*s\n", static_cast<int>(o.Key.size()), o.Key.data(),
                    static_cast<int>(o.HostSetting.size()), o.HostSetting.data());
      }
      return 0;
    } else if (name == "--steady") {
      gSteady = true;
    } else if (name == "--state-dir") {
      dir = g.Value;
    } else if (name == "--base-port") {
      const std::optional<uint64_t> port = ravo::devkit::WholeNumber(g.Value, 0, 65535);
      if (!port) ravo::devkit::ExitWithUsage(kSpec, "--base-port " + g.Value + " is not a port");
      base = static_cast<int>(*port);
    } else if (name == "--mode") {
      const size_t eq = g.Value.find('=');
      std::optional<Mode> m;
      if (eq != std::string::npos) m = ModeOf(g.Value.substr(eq + 1));
      if (!m)
        ravo::devkit::ExitWithUsage(
            kSpec, "bad --mode " + g.Value + " (OFFICE=ok|slow|fail|missing|down)");
      modes.emplace_back(g.Value.substr(0, eq), *m);
    }
  }
  mkdir(dir.c_str(), 0700);
  if (const base::Result<void> made = MakeCertificates(dir); !made.Ok()) {
    std::fprintf(stderr, "ravo-demo-offices: cannot make the certificates in %s: %s\n", dir.c_str(),
                 made.Error->Text.c_str());
    return 1;
  }

  // One for each office of the table, in its order: over TLS where the office's scheme is.
  const int count = static_cast<int>(ravo::utilities::kOffices.size());
  std::vector<Office> offices(ravo::utilities::kOffices.size());
  for (int i = 0; i < count; ++i) {
    offices[i].Key = ravo::utilities::kOffices[i].Key;
    offices[i].Tls = ravo::utilities::kOffices[i].Scheme == "https";
    offices[i].Port = base == 0 ? FreePort() : base + i;
  }
  for (auto& [key, m] : modes) {
    for (Office& o : offices)
      if (o.Key == key) o.M = m;
  }
  for (Office& o : offices) {
    if (o.Tls) StartBackend(o);  // the TLS front forwards to it
    Apply(o, dir);
    if (o.M.load() != Mode::Down && !WaitForPort(o.Port)) {
      std::fprintf(stderr, "ravo-demo-offices: %s did not start on port %d\n", o.Key.c_str(),
                   o.Port);
      std::_Exit(1);  // the fronts end with us (parent-death signal); no threads to join
    }
  }

  httplib::Server control;
  std::mutex applyMu;
  control.Get("/mode", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string key = req.get_param_value("office");
    const auto m = ModeOf(req.get_param_value("set"));
    for (Office& o : offices) {
      if (o.Key != key || !m) continue;
      std::lock_guard lock(applyMu);
      o.M = *m;
      Apply(o, dir);
      if (*m != Mode::Down) WaitForPort(o.Port);
      res.set_content("ok\n", "text/plain");
      return;
    }
    res.status = 400;
    res.set_content("usage: /mode?office=" + OfficeKeys() + "&set=ok|slow|fail|missing|down\n",
                    "text/plain");
  });
  control.Get("/in-flight", [&](const httplib::Request& req, httplib::Response& res) {
    for (const Office& o : offices) {
      if (o.Key != req.get_param_value("office")) continue;
      res.set_content(std::to_string(o.InFlight.load()) + "\n", "text/plain");
      return;
    }
    res.status = 400;
    res.set_content("usage: /in-flight?office=" + OfficeKeys() + "\n", "text/plain");
  });
  const int controlPort =
      base == 0 ? control.bind_to_any_port("127.0.0.1")
                : (control.bind_to_port("127.0.0.1", base + count) ? base + count : -1);
  if (controlPort < 0) {
    std::fprintf(stderr, "ravo-demo-offices: cannot listen for control on port %d\n", base + count);
    std::_Exit(1);
  }
  std::thread controlThread([&] { control.listen_after_bind(); });

  std::string settings = "export";
  for (int i = 0; i < count; ++i) {
    settings.append(" ").append(ravo::utilities::kOffices[i].HostSetting);
    settings.append("=localhost:").append(std::to_string(offices[i].Port));
  }
  std::printf("%s SSL_CERT_FILE=%s/ca.pem RAVO_DEMO_CONTROL=%d\n", settings.c_str(), dir.c_str(),
              controlPort);
  std::printf("ready\n");
  std::fflush(stdout);

  signal(
      SIGINT, [](int) { gStop = 1; });
  signal(SIGTERM, [](int) { gStop = 1; });
  while (!gStop) pause();
  control.stop();
  controlThread.join();
  for (Office& o : offices) {
    StopFront(o);
    StopBackend(o);
  }
  return 0;
}
