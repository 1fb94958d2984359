// page_memory: measures what hostile pages cost the real programs in memory.
//
// Serves pages on loopback, each office from a server of its own with its own scheme (HTTPS with
// a certificate authority made for the run, or plain HTTP), each page an office's valid rate
// table followed by filler of one shape up to just under the HTTP client's body cap
// (hostile_pages.h), and
// - runs `ravo-rates OFFICE GBP --url ...` once per shape under perf_probe, which reads its peak
//   resident memory from the kernel (wait4's ru_maxrss), and prints the peak per input byte;
// - runs `ravo-rates all GBP` with every office serving the same shape (the pages read at once),
//   with --largest the largest page of the shape that each office reads whole alone (documents
//   at the budget read side by side);
// - with --window, starts the real window under a private Xvfb pointed at the servers, clicks
//   the office once per shape and reads the window's resident memory before the fetch, its
//   peak, and its resident memory once the fetch has ended.
//
// Usage: page_memory --help.
// scripts/page-memory.sh builds it and runs it. Outside CI: each shape takes a few seconds and
// up to a few hundred megabytes. Nothing leaves the machine: every server listens on 127.0.0.1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/clip.h"
#include "base/failure.h"
#include "devkit/certificates.h"
#include "devkit/options.h"
#include "devkit/process.h"
#include "figures.h"
#include "hostile_pages.h"
#include "office_servers.h"
#include "office_window.h"
#include "ravo/fetching_data/http_client.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/office_table.h"

namespace {

using namespace std::chrono_literals;
namespace devkit = ravo::devkit;
using ravo::utilities::kOffices;
using ravo::utilities::OfficeFacts;

struct Options {
  std::string Build = RAVO_BUILD_DIR;
  // 64 KiB under the body cap: the largest page that every reader still takes whole.
  size_t Bytes = ravo::fetching_data::kMaxBodyBytes - 64 * 1024;
  std::vector<std::string> Shapes;
  std::string Office = "supersam";
  bool Largest = false, Window = false, NoAll = false, NoRates = false;
};

[[noreturn]] void Quit(const std::string& why, int status = 1) {
  std::fprintf(stderr, "page_memory: %s\n", why.c_str());
  std::exit(status);
}

constexpr devkit::OptionRule kOptions[] = {
    {"--build", "DIR", "the build whose programs are measured (default: this one)"},
    {"--bytes", "N", "the pages' size (default: 64 KiB under the body cap)"},
    {"--shapes", "a,b", "only these shapes of filler"},
    {"--office", "NAME", "the office whose reading and button are measured (default supersam)"},
    {"--largest", "", "each shape at the largest page still read whole, not --bytes"},
    {"--window", "", "also measure the real window's memory around each fetch"},
    {"--no-all", "", "no reading of every office at once"},
    {"--no-rates", "", "no ravo-rates readings (with --window, the window alone)"},
};
const devkit::CommandSpec kSpec{"page_memory", kOptions, ""};

// The names in `list`, "a, b, c".
template <class Names>
std::string Listed(const Names& list) {
  std::string names;
  for (const auto& n : list) names += (names.empty() ? "" : ", ") + std::string(n);
  return names;
}

Options ParseOptions(int argc, char** argv) {
  const devkit::CommandLine line = devkit::ReadCommandLineOrExit(kSpec, argc, argv);
  if (!line.Operands.empty()) devkit::ExitWithUsage(kSpec, "unexpected " + line.Operands[0]);
  Options o;
  for (const std::string_view s : ravo::bench::HostileShapes()) o.Shapes.emplace_back(s);
  for (const devkit::GivenOption& g : line.Options) {
    const std::string_view name = g.Rule->Name;
    if (name == "--build") {
      o.Build = g.Value;
    } else if (name == "--bytes") {
      const std::optional<uint64_t> n = devkit::WholeNumber(g.Value, 0, 999999999999);
      if (!n) devkit::ExitWithUsage(kSpec, "--bytes wants a whole number");
      o.Bytes = *n;
    } else if (name == "--shapes") {
      o.Shapes.clear();
      const auto& known = ravo::bench::HostileShapes();
      for (size_t start = 0; start <= g.Value.size();) {
        size_t end = g.Value.find(',', start);
        if (end == std::string::npos) end = g.Value.size();
        const std::string shape = g.Value.substr(start, end - start);
        start = end + 1;
        if (shape.empty()) continue;
        if (std::find(known.begin(), known.end(), shape) == known.end())
          devkit::ExitWithUsage(kSpec, "unknown shape " + shape + "; known: " + Listed(known));
        o.Shapes.push_back(shape);
      }
    } else if (name == "--office") {
      o.Office = g.Value;
      if (!ravo::utilities::OfficeByKey(o.Office)) {
        std::vector<std::string_view> keys;
        for (const OfficeFacts& office : kOffices) keys.push_back(office.Key);
        devkit::ExitWithUsage(kSpec, "unknown office " + o.Office + "; known: " + Listed(keys));
      }
    } else if (name == "--largest") {
      o.Largest = true;
    } else if (name == "--window") {
      o.Window = true;
    } else if (name == "--no-all") {
      o.NoAll = true;
    } else if (name == "--no-rates") {
      o.NoRates = true;
    }
  }
  return o;
}

std::string Mb(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%8.1f", bytes / 1e6);
  return text;
}

// The lines of `text` that are not empty, joined by " | ".
std::string JoinedLines(const std::string& text) {
  std::string joined;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      if (!joined.empty()) joined += " | ";
      joined.append(text, start, end - start);
    }
    start = end + 1;
  }
  return joined;
}

struct Measured {
  double PeakBytes = 0, Seconds = 0;
  std::string Text;  // the output's lines joined by " | "
};

struct Bench {
  const Options& O;
  ravo::bench::OfficeServers& Servers;
  std::vector<std::string> Env;
  std::string Tmp;

  // Runs a program to its end with its output kept: its peak memory, time and output. It runs
  // under perf_probe, a small process: the peak that wait4 tells counts the memory of the
  // process that forked the program, which here holds the pages.
  Measured Run(const std::vector<std::string>& argv) {
    devkit::Launch launch;
    launch.Argv = {PERF_PROBE,     "run",       "--stdout", Tmp + "/out",
                   "--any-status", "--timeout", "600000",   "--"};
    launch.Argv.insert(launch.Argv.end(), argv.begin(), argv.end());
    launch.Env = Env;
    launch.Out = devkit::Sink::File;
    launch.OutFile = Tmp + "/probe";
    launch.Err = devkit::Sink::File;
    launch.ErrFile = Tmp + "/err";
    if (devkit::RunToEnd(launch, 11min) != 0)
      Quit("cannot measure " + argv[0] + ": " + devkit::ReadFile(launch.ErrFile));
    const auto figures = ravo::bench::ParseRunLine(devkit::ReadFile(launch.OutFile));
    if (!figures.contains("wall_ms") || !figures.contains("maxrss_kb"))
      Quit("perf_probe gave no figures for " + argv[0]);
    Measured m;
    m.Seconds = figures.at("wall_ms") / 1000;
    m.PeakBytes = figures.at("maxrss_kb") * 1024;
    // Standard output first, then standard error.
    m.Text = JoinedLines(devkit::ReadFile(Tmp + "/out") + "\n" + devkit::ReadFile(launch.ErrFile));
    return m;
  }

  std::string Rates() const { return O.Build + "/tools/ravo_rates/ravo-rates"; }

  // One read of `office` serving `shape` at `size`: the page's length and the measurement.
  std::pair<size_t, Measured> Read(const OfficeFacts& office, const std::string& shape,
                                   size_t size) {
    const size_t length =
        ravo::bench::Serve(Servers, office.Key, ravo::bench::HostilePage(office.Key, shape, size));
    return {length,
            Run({Rates(), std::string(office.Key), std::string(ravo::bench::kHostileCurrency),
                 "--url", ravo::bench::UrlOf(Servers, office)})};
  }

  // The largest page of the shape that one read still reads whole: bisection on the outcome.
  size_t Largest(const OfficeFacts& office, const std::string& shape) {
    size_t low = 1024, high = O.Bytes;
    while (high - low > std::max<size_t>(O.Bytes / 256, 1024)) {
      const size_t middle = (low + high) / 2;
      if (Read(office, shape, middle).second.Text.find("memory limit") != std::string::npos)
        high = middle;
      else
        low = middle;
    }
    return low;
  }

  void MeasureRates() {
    const OfficeFacts& office = *ravo::utilities::OfficeByKey(O.Office);
    std::printf("ravo-rates %s %s --url %s   (MB = 10^6 bytes)\n", O.Office.c_str(),
                std::string(ravo::bench::kHostileCurrency).c_str(),
                ravo::bench::UrlOf(Servers, office).c_str());
    std::printf("%-18s %8s %8s %7s %5s  outcome\n", "shape", "page MB", "peak MB", "B/byte", "s");
    std::fflush(stdout);
    double base = -1;
    std::vector<std::string> shapes = {"small"};
    shapes.insert(shapes.end(), O.Shapes.begin(), O.Shapes.end());
    for (const std::string& shape : shapes) {
      size_t size = O.Bytes;
      if (O.Largest && shape != "small") size = Largest(office, shape);
      const auto [length, m] = Read(office, shape, size);
      if (base < 0) base = m.PeakBytes;
      char per[16] = "      -";
      if (shape != "small") std::snprintf(per, sizeof per, "%7.1f", m.PeakBytes / length);
      std::printf("%-18s %s %s %s %5.1f  %s\n", shape.c_str(), Mb(length).c_str(),
                  Mb(m.PeakBytes).c_str(), per, m.Seconds,
                  m.Text.substr(0, base::CutPoint(m.Text, 70)).c_str());
      std::fflush(stdout);
    }
    std::printf("(baseline: the small page's peak, %.1f MB)\n", base / 1e6);
    if (O.NoAll) return;
    // With --largest, each office serves the largest page of the shape that it reads whole when
    // read alone: documents at the budget, read at the same time.
    std::printf("\nravo-rates all %s, every office serving %s\n",
                std::string(ravo::bench::kHostileCurrency).c_str(),
                O.Largest ? "the largest page read whole alone" : "the same shape");
    std::fflush(stdout);
    for (const std::string& shape : O.Shapes) {
      size_t sizes = 0;
      for (const OfficeFacts& o : kOffices) {
        const size_t size = O.Largest ? Largest(o, shape) : O.Bytes;
        sizes += ravo::bench::Serve(Servers, o.Key, ravo::bench::HostilePage(o.Key, shape, size));
      }
      const Measured m = Run({Rates(), "all", std::string(ravo::bench::kHostileCurrency)});
      std::printf("%-18s %s %s %7.1f %5.1f  %s\n", shape.c_str(), Mb(sizes).c_str(),
                  Mb(m.PeakBytes).c_str(), m.PeakBytes / sizes, m.Seconds,
                  m.Text.substr(0, base::CutPoint(m.Text, 90)).c_str());
      std::fflush(stdout);
    }
  }

  void MeasureWindow() {
    const OfficeFacts& office = *ravo::utilities::OfficeByKey(O.Office);
    ravo::bench::OfficeWindow w;
    if (auto started = ravo::bench::StartOfficeWindow(O.Build + "/src/ravo/main/ravo", Env, Tmp, w);
        !started.Ok()) {
      ravo::bench::StopOfficeWindow(w);
      Quit(started.Error->Text);
    }
    const std::string_view label = ravo::utilities::OfficeButtonOf(office.Key)->Label;
    std::printf("\nthe window (ravo), %.*s at %s: resident memory\n",
                static_cast<int>(label.size()), label.data(),
                ravo::bench::UrlOf(Servers, office).c_str());
    std::printf("%-16s %8s %8s %8s %8s %12s\n", "shape", "page MB", "before", "peak", "after",
                "after-before");
    std::fflush(stdout);
    bool selected = false;
    std::vector<std::string> shapes = {"small"};
    shapes.insert(shapes.end(), O.Shapes.begin(), O.Shapes.end());
    for (const std::string& shape : shapes) {
      const size_t length = ravo::bench::Serve(
          Servers, office.Key, ravo::bench::HostilePage(office.Key, shape, O.Bytes));
      if (selected) {
        if (!ravo::bench::ClickOffice(w, office).Ok()) {  // unselect: no fetch
          ravo::bench::StopOfficeWindow(w);
          Quit("xdotool could not click");
        }
        std::this_thread::sleep_for(500ms);
      }
      auto fetched = ravo::bench::FetchInWindow(w, office);
      selected = true;
      if (!fetched.Ok()) {
        ravo::bench::StopOfficeWindow(w);
        Quit(fetched.Error->Text);
      }
      const auto& f = fetched.Value;
      std::printf("%-16s %s %s %s %s %12.1f\n", shape.c_str(), Mb(length).c_str(),
                  Mb(f.BeforeBytes).c_str(), Mb(f.PeakBytes).c_str(), Mb(f.AfterBytes).c_str(),
                  (f.AfterBytes - f.BeforeBytes) / 1e6);
      std::fflush(stdout);
    }
    ravo::bench::StopOfficeWindow(w);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  const std::string tmp = devkit::MakeTempDir("page-memory-");
  const auto ca = devkit::MakeCertAuthority(tmp, "page-memory-ca", 2);
  const auto cert = ca.Ok() ? devkit::IssueServerCert(ca.Value, tmp, "server", {"IP:127.0.0.1"}, 2)
                            : base::Result<devkit::ServerCert>{{}, ca.Error};
  if (!cert.Ok()) {
    devkit::RemoveTree(tmp);
    Quit(cert.Error->Text);
  }
  ravo::bench::OfficeServers servers;
  if (auto started = ravo::bench::StartOfficeServers(servers, cert.Value); !started.Ok()) {
    devkit::RemoveTree(tmp);
    Quit(started.Error->Text);
  }
  Bench bench{o, servers, {"SSL_CERT_FILE=" + ca.Value.CertFile, "XDG_CONFIG_HOME=" + tmp}, tmp};
  for (const OfficeFacts& office : kOffices)
    bench.Env.push_back(std::string(office.HostSetting) + "=" +
                        ravo::bench::HostOf(servers, office.Key));
  if (!o.NoRates) bench.MeasureRates();
  if (o.Window) bench.MeasureWindow();
  ravo::bench::StopOfficeServers(servers);
  devkit::RemoveTree(tmp);
  return 0;
}
