// perf-ratios: measures the programs against their references, in the same run, and prints each
// figure with its ratio and target. The programs of each group run one after another, the order
// reversed every round (A B C, C B A, ...), so a load that comes and goes on the machine falls on
// all of them. Each program's
// figure is the median of its runs; a pair's result is the median of the rounds' own ratios (for
// memory, the differences), with their quartiles beside it.
//
//   start    exec to the first frame on the screen: ravo against bench/bare_window.cpp, a bare
//            SDL2 program that fills a 1000 x 1000 window through the window surface. Both run
//            on one private Xvfb; the probe (bench/perf_probe.cpp) forks and execs the program and
//            watches the window's pixel (2,0) for the top colour of Ravo's background, which the
//            bare window fills with, on the same X connection for both.
//   memory   VmHWM (peak resident memory) 0.5 s after that first frame, for both programs of the
//            same runs. VmRSS then and at the frame, and the page faults and CPU time up to the
//            frame, are kept in the raw results; their medians are printed too.
//   wayland  start and memory as above with both programs as Wayland clients of weston, nested
//            in the same Xvfb (its x11 backend, scale 1): the probe watches the middle column of
//            weston's output window for the colour. On Wayland both draw through a renderer
//            (Mesa's EGL), which is what Wayland costs against X11's window surface.
//   rates    ravo-rates reading a 120 KB Kwadrat page against curl fetching the same address and
//            against the pipeline a script author writes for the same rates, `curl | pup` (Go's
//            HTML parser and CSS selectors; the bold texts of the rate table's cells, run by
//            sh): whole processes, over plain HTTP/1.1 from a loopback server of its own
//            (bench/page_server.cpp), which holds the page in memory. Plain HTTP because curl and
//            ravo-rates then do the same network work; over TLS the handshake would be timed too.
//            Beside the wall times, the CPU time of each (all processes of the pipeline), and the
//            floor under a reading: curl's time plus the parse of the page alone
//            (bench/parse_time.cpp, run in the same rounds), against `curl | pup`.
//   page     a 5 MB Kwadrat page from the same server: ravo-rates' whole process against node
//            with parse5 and css-select doing the same query and row walk
//            (bench/parse5_rates.mjs), also as a whole process, and against `curl | pup`. The
//            node packages are installed at pinned versions into .cache/perf-node when missing.
//   screen   bench_screen's first frame (fonts parsed, every text shaped, rasterised) and its
//            steady frames, medians of Google Benchmark's repetitions, in process: wall time
//            against the targets, CPU time beside it (on a loaded machine the two part ways).
//
// Usage: perf_ratios [--runs N] [--save FILE] [--before FILE]
//   --runs N       runs of each program in each pair, and benchmark repetitions (default 11)
//   --save FILE    also write the medians to FILE, one "name value" a line
//   --before FILE  print the medians a run saved earlier beside this run's (the steady frames'
//                  target is "no slower than before")
// scripts/perf-ratios.sh builds it and runs it. The absolute figures move with the machine's
// load; the ratios are the figures to compare. Run it with nice on a shared machine: both
// programs of a pair run at the same niceness. The raw per-run results stay in
// build/perf-ratios/.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/failure.h"
#include "devkit/displays.h"
#include "devkit/options.h"
#include "devkit/process.h"
#include "figures.h"
#include "instruments.h"
#include "ravo/utilities/page_layouts.h"
#include "report.h"

namespace {

using namespace std::chrono_literals;
using ravo::bench::ParseRunLine;
namespace devkit = ravo::devkit;

std::atomic<bool> gInterrupted{false};

struct Options {
  int Runs = 11;
  std::string Save, Before;
};

struct Paths {
  std::string Ravo = RAVO_BINARY, Rates = RATES_BINARY, Screen = SCREEN_BENCH, Bare = BARE_WINDOW,
              Probe = PERF_PROBE, Server = PAGE_SERVER, Parse = PARSE_TIME;
  std::string Out = RAVO_SOURCE_DIR "/build/perf-ratios";
  std::string NodeDir = RAVO_SOURCE_DIR "/.cache/perf-node";
  std::string NodeScript = RAVO_SOURCE_DIR "/bench/parse5_rates.mjs";
};

// The pages' GBP quotations, as bench_page_server makes them (its last table row).
constexpr const char* kExpectSmall = "buy 439.10\nsell 449.90";
constexpr const char* kExpectLarge = "buy 2399.10\nsell 2409.90";

// What `curl | pup` prints of the pages' last rows: the bold texts of their cells, one a line,
// the rates with the no-break spaces of the page around them.
constexpr const char* kPupSmall =
    "1 GBP\n\u00a0"
    "439.10\n449.90\u00a0";
constexpr const char* kPupLarge =
    "1 GBP\n\u00a0"
    "2399.10\n2409.90\u00a0";

// The pipeline a script author writes for a Kwadrat page: curl fetches it, pup prints the bold
// texts of every cell of the rows that ravo-rates walks (the layout's row selector and the
// selector inside a cell), and the script picks its currency from those lines.
std::vector<std::string> CurlPup(const std::string& url) {
  const ravo::utilities::PageLayout& kwadrat = ravo::utilities::layouts::kAutoNumber;
  const std::string select =
      std::string(kwadrat.RowSelector) + " td " + std::string(kwadrat.Buy.Inside) + " text{}";
  return {"sh", "-c", "curl -sSf \"$1\" | pup \"$2\"", "sh", url, select};
}

constexpr devkit::OptionRule kOptions[] = {
    {"--runs", "N", "runs of each program in each pair, and benchmark repetitions (default 11)"},
    {"--save", "FILE", "also write the medians to FILE, one \"name value\" a line"},
    {"--before", "FILE", "print the medians a run saved earlier beside this run's"},
};
const devkit::CommandSpec kSpec{"perf_ratios", kOptions, ""};

Options ParseOptions(int argc, char** argv) {
  const devkit::CommandLine line = devkit::ReadCommandLineOrExit(kSpec, argc, argv);
  if (!line.Operands.empty()) devkit::ExitWithUsage(kSpec, "unexpected " + line.Operands[0]);
  Options o;
  for (const devkit::GivenOption& g : line.Options) {
    if (g.Rule->Name == "--runs") {
      const std::optional<uint64_t> n = devkit::WholeNumber(g.Value, 1, 999999);
      if (!n) devkit::ExitWithUsage(kSpec, "--runs wants a whole number");
      o.Runs = static_cast<int>(*n);
    } else if (g.Rule->Name == "--save") {
      o.Save = g.Value;
    } else if (g.Rule->Name == "--before") {
      o.Before = g.Value;
      if (access(o.Before.c_str(), R_OK) != 0)
        devkit::ExitWithUsage(kSpec, "cannot read " + o.Before);
    }
  }
  return o;
}

base::Failure Fail(std::string text) {
  return base::NewFailure(std::move(text));
}

// "buy X\nsell Y" from ravo-rates' lines "buy ... as quoted X": the page's own texts.
std::string Quoted(const std::string& output) {
  std::string out;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    const std::string word = line.substr(0, line.find(' '));
    const size_t quoted = line.rfind(" as quoted ");
    if ((word != "buy" && word != "sell") || quoted == std::string::npos) continue;
    const std::string value = line.substr(quoted + 11);
    if (value.empty() || value.find(' ') != std::string::npos) continue;
    if (!out.empty()) out += '\n';
    out.append(word).append(" ").append(value);
  }
  return out;
}

// Runs `argv` to its end with its standard output kept; its status, or -1.
int Capture(const std::vector<std::string>& argv, const std::string& file, std::string& output) {
  devkit::Launch launch;
  launch.Argv = argv;
  launch.Out = devkit::Sink::File;
  launch.OutFile = file;
  launch.Err = devkit::Sink::Inherit;
  const int status = devkit::RunToEnd(launch, 2min).value_or(-1);
  output = devkit::ReadFile(file);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return status;
}

// Everything the runs need, stopped in reverse order when it goes out of scope.
struct Stage {
  std::string Tmp;
  devkit::XServer X;
  ravo::bench::PageServer Pages;
  devkit::Compositor Wayland;
  ~Stage() {
    devkit::Stop(Pages.Proc);
    devkit::StopCompositor(Wayland);
    devkit::StopXvfb(X);
    if (!Tmp.empty()) devkit::RemoveTree(Tmp);
  }
};

struct Measurement {
  const Paths& P;
  Stage& S;
  std::string Small, Large;
  int Run = 0;

  // One probe run, its line of figures appended to NAME.txt.
  base::Result<void> Probe(const std::string& name, std::vector<std::string> probeArgs,
                           const std::string& what) {
    probeArgs.insert(probeArgs.begin(), P.Probe);
    devkit::Launch launch;
    launch.Argv = probeArgs;
    launch.Env = {"DISPLAY=" + S.X.Display};
    launch.Out = devkit::Sink::File;
    launch.OutFile = S.Tmp + "/probe.out";
    launch.Err = devkit::Sink::Inherit;
    const int status = devkit::RunToEnd(launch, 2min).value_or(-1);
    if (gInterrupted) return {Fail("interrupted")};
    if (status != 0) return {Fail(name + ": " + what + " (run " + std::to_string(Run) + ")")};
    std::ofstream(P.Out + "/" + name + ".txt", std::ios::app) << devkit::ReadFile(launch.OutFile);
    return {};
  }

  base::Result<void> Window(const std::string& name, const std::string& title,
                            const std::string& program) {
    return Probe(name, {"window", "--title", title, "--", program}, "no first frame");
  }
  base::Result<void> WaylandWindow(const std::string& name, const std::string& program) {
    std::vector<std::string> args = {
        "window", "--column", "--title", devkit::OutputTitle(S.Wayland),
        "--",     "env",      "-u",      "DISPLAY"};
    for (const std::string& e : devkit::WaylandClientEnv(S.Wayland)) args.push_back(e);
    args.push_back(program);
    return Probe(name, args, "no first frame on weston");
  }
  base::Result<void> Whole(const std::string& name, std::vector<std::string> program) {
    program.insert(program.begin(), {"run", "--"});
    return Probe(name, program, "failed");
  }
  // The parse of a page that the server saved, alone; its line appended to NAME.txt.
  base::Result<void> ParseAlone(const std::string& name, const std::string& page) {
    std::string line;
    if (Capture({P.Parse, S.Tmp + "/" + page}, S.Tmp + "/parse.out", line) != 0)
      return {Fail(name + ": the parse of " + page + " failed (run " + std::to_string(Run) + ")")};
    std::ofstream(P.Out + "/" + name + ".txt", std::ios::app) << line << "\n";
    return {};
  }

  using Step = std::function<base::Result<void>()>;
  std::vector<std::vector<Step>> Groups() {
    return {
        {[this] { return Window("ravo", "Ravo", P.Ravo); },
         [this] { return Window("bare", "Bare window", P.Bare); }},
        {[this] { return WaylandWindow("ravo_wl", P.Ravo); },
         [this] { return WaylandWindow("bare_wl", P.Bare); }},
        {[this] {
           return Whole("rates", {P.Rates, "kwadrat", "GBP", "--url", Small});
         },
         [this] {
           return Whole("curl", {"curl", "-sSf", Small});
         },
         [this] { return Whole("pup", CurlPup(Small)); },
         [this] { return ParseAlone("parse", "kwadrat-120k.htm"); }},
        {[this] {
           return Whole("rates_5m", {P.Rates, "kwadrat", "GBP", "--url", Large});
         },
         [this] {
           return Whole("node_5m", {"node", P.NodeDir + "/parse5_rates.mjs", Large, "GBP"});
         },
         [this] { return Whole("pup_5m", CurlPup(Large)); },
         [this] { return ParseAlone("parse_5m", "kwadrat-5m.htm"); }},
    };
  }
};

base::Result<void> CheckReaders(const Paths& p, const Measurement& m) {
  const std::string out = m.S.Tmp + "/check.out";
  std::string got;
  for (const auto& [url, expect, size] :
       {std::tuple{m.Small, kExpectSmall, "120 KB"}, std::tuple{m.Large, kExpectLarge, "5 MB"}}) {
    if (Capture({p.Rates, "kwadrat", "GBP", "--url", url}, out, got) != 0)
      return {Fail("ravo-rates cannot read " + url + ": " + got)};
    if (Quoted(got) != expect)
      return {Fail(std::string("ravo-rates read the ") + size + " page as: " + got)};
  }
  if (Capture({"node", p.NodeDir + "/parse5_rates.mjs", m.Large, "GBP"}, out, got) != 0)
    return {Fail("the node reader failed: " + got)};
  if (got != kExpectLarge) return {Fail("the node reader read the 5 MB page as: " + got)};
  if (Capture({"curl", "-sSf", m.Small}, out, got) != 0)
    return {Fail("curl cannot fetch " + m.Small)};
  if (devkit::ReadFile(out) != devkit::ReadFile(m.S.Tmp + "/kwadrat-120k.htm"))
    return {Fail("curl fetched another page than served")};
  for (const auto& [url, expect] : {std::pair{m.Small, kPupSmall}, std::pair{m.Large, kPupLarge}}) {
    if (Capture(CurlPup(url), out, got) != 0) return {Fail("curl | pup cannot read " + url)};
    if (!got.ends_with(expect))
      return {Fail("curl | pup read " + url + " as: ..." + got.substr(got.size() - 80))};
  }
  return {};
}

// bench_screen's median of `field` (real_time or cpu_time) for the benchmark `name`, in ms; with
// one repetition, which has no aggregates, that repetition's figure.
std::optional<double> BenchMedian(const nlohmann::json& results, const std::string& name,
                                  const std::string& field) {
  static const std::map<std::string, double> kToMs = {
      {"ns", 1e-6}, {"us", 1e-3}, {"ms", 1.0}, {"s", 1e3}};
  std::optional<double> median, single;
  for (const auto& b : results.value("benchmarks", nlohmann::json::array())) {
    if (b.value("run_name", "") != name || !b.contains(field)) continue;
    const auto unit = kToMs.find(b.value("time_unit", ""));
    if (unit == kToMs.end()) continue;
    const double ms = b[field].get<double>() * unit->second;
    if (b.value("aggregate_name", "") == "median") median = ms;
    if (b.value("run_type", "") == "iteration" && b.value("repetitions", 0) == 1) single = ms;
  }
  return median ? median : single;
}

std::string LoadAverage() {
  std::string load = devkit::ReadFile("/proc/loadavg");
  size_t end = 0;
  for (int i = 0; i < 3 && end != std::string::npos; ++i) end = load.find(' ', end + (i > 0));
  return load.substr(0, end);
}

base::Result<ravo::bench::RatioFigures> Measure(const Options& o, const Paths& p, Stage& s) {
  Measurement m{p, s, "", "", 0};
  m.Small = "http://127.0.0.1:" + std::to_string(s.Pages.Port) + "/kwadrat-120k.htm";
  m.Large = "http://127.0.0.1:" + std::to_string(s.Pages.Port) + "/kwadrat-5m.htm";
  if (auto checked = CheckReaders(p, m); !checked.Ok()) return {{}, checked.Error};

  std::printf("perf-ratios: %d runs of each; niceness %d; load average %s\n", o.Runs,
              getpriority(PRIO_PROCESS, 0), LoadAverage().c_str());
  std::fflush(stdout);
  // One run of each first, not counted: the page cache and the X server warm up.
  const auto groups = m.Groups();
  for (const auto& group : groups) {
    for (const auto& step : group)
      if (auto done = step(); !done.Ok()) return {{}, done.Error};
  }
  for (const auto& entry : std::filesystem::directory_iterator(p.Out))
    if (entry.path().extension() == ".txt") std::filesystem::remove(entry.path());
  for (m.Run = 1; m.Run <= o.Runs; ++m.Run) {
    for (const auto& group : groups) {
      const bool inOrder = m.Run % 2 == 1;
      for (size_t i = 0; i < group.size(); ++i)
        if (auto done = group[inOrder ? i : group.size() - 1 - i](); !done.Ok())
          return {{}, done.Error};
    }
  }

  // The screen benchmarks, in process.
  devkit::Launch screen;
  screen.Argv = {p.Screen, "--benchmark_filter=BmFirstFrame/1$|BmSteadyFrame/scale:1/",
                 "--benchmark_repetitions=" + std::to_string(o.Runs),
                 "--benchmark_report_aggregates_only=true", "--benchmark_format=json"};
  screen.Out = devkit::Sink::File;
  screen.OutFile = p.Out + "/bench_screen.json";
  screen.Err = devkit::Sink::File;
  screen.ErrFile = p.Out + "/bench_screen.log";
  if (devkit::RunToEnd(screen, 10min) != 0)
    return {{}, Fail("bench_screen failed (see " + screen.ErrFile + ")")};
  const nlohmann::json bench =
      nlohmann::json::parse(devkit::ReadFile(screen.OutFile), nullptr, false);

  // Each program's median, and each pair's result taken run by run.
  ravo::bench::RatioFigures f;
  std::map<std::string, std::vector<std::map<std::string, double>>> runs;
  for (const char* name : {"ravo", "bare", "ravo_wl", "bare_wl", "rates", "curl", "pup", "parse",
                           "rates_5m", "node_5m", "pup_5m", "parse_5m"}) {
    std::ifstream in(p.Out + "/" + name + ".txt");
    for (std::string line; std::getline(in, line);) runs[name].push_back(ParseRunLine(line));
  }
  const std::tuple<const char*, const char*, const char*> medians[] = {
      {"start_ravo", "ravo", "first_frame_ms"},
      {"start_bare", "bare", "first_frame_ms"},
      {"hwm_ravo", "ravo", "vmhwm_kb"},
      {"hwm_bare", "bare", "vmhwm_kb"},
      {"rss_ravo", "ravo", "vmrss_kb"},
      {"rss_bare", "bare", "vmrss_kb"},
      {"faults_ravo", "ravo", "faults_at_frame"},
      {"faults_bare", "bare", "faults_at_frame"},
      {"cpu_ravo", "ravo", "cpu_at_frame_ms"},
      {"cpu_bare", "bare", "cpu_at_frame_ms"},
      {"rates_120k", "rates", "wall_ms"},
      {"curl_120k", "curl", "wall_ms"},
      {"pup_120k", "pup", "wall_ms"},
      {"rates_5m", "rates_5m", "wall_ms"},
      {"node_5m", "node_5m", "wall_ms"},
      {"pup_5m", "pup_5m", "wall_ms"},
      {"cpu_rates_120k", "rates", "cpu_ms"},
      {"cpu_pup_120k", "pup", "cpu_ms"},
      {"cpu_rates_5m", "rates_5m", "cpu_ms"},
      {"cpu_pup_5m", "pup_5m", "cpu_ms"},
      {"maxrss_rates_5m", "rates_5m", "maxrss_kb"},
      {"maxrss_pup_5m", "pup_5m", "maxrss_kb"},
      {"parse_120k", "parse", "parse_ms"},
      {"parse_5m", "parse_5m", "parse_ms"},
      {"start_ravo_wl", "ravo_wl", "first_frame_ms"},
      {"start_bare_wl", "bare_wl", "first_frame_ms"},
      {"hwm_ravo_wl", "ravo_wl", "vmhwm_kb"},
      {"hwm_bare_wl", "bare_wl", "vmhwm_kb"},
      {"rss_ravo_wl", "ravo_wl", "vmrss_kb"},
      {"cpu_ravo_wl", "ravo_wl", "cpu_at_frame_ms"},
  };
  for (const auto& [key, file, field] : medians) {
    const auto spread = ravo::bench::SpreadOf(ravo::bench::ValuesOf(runs[file], field));
    if (!spread)
      return {{}, Fail(std::string("no ") + field + " figures in " + p.Out + "/" + file + ".txt")};
    f.Medians[key] = spread->Median;
  }
  // A pair's result: ravo's side against the reference's; for the 5 MB page node's over ravo's.
  const std::tuple<const char*, const char*, const char*, const char*, bool> pairResults[] = {
      {"ratio_start", "ravo", "bare", "first_frame_ms", true},
      {"extra_hwm_kb", "ravo", "bare", "vmhwm_kb", false},
      {"ratio_rates", "rates", "curl", "wall_ms", true},
      {"ratio_start_wl", "ravo_wl", "bare_wl", "first_frame_ms", true},
      {"extra_hwm_kb_wl", "ravo_wl", "bare_wl", "vmhwm_kb", false},
      {"ratio_page", "node_5m", "rates_5m", "wall_ms", true},
      {"ratio_pup", "rates", "pup", "wall_ms", true},
      {"ratio_pup_5m", "rates_5m", "pup_5m", "wall_ms", true},
  };
  for (const auto& [key, a, b, field, ratio] : pairResults) {
    const auto va = ravo::bench::ValuesOf(runs[a], field),
               vb = ravo::bench::ValuesOf(runs[b], field);
    const auto spread = ravo::bench::SpreadOf(ratio ? ravo::bench::RatiosOf(va, vb)
                                                    : ravo::bench::DifferencesOf(va, vb));
    if (!spread) {
      return {{},
              Fail(std::string("no ") + field + " figures in " + p.Out + "/" + a + ".txt and " +
                   p.Out + "/" + b + ".txt")};
    }
    f.Medians[key] = spread->Median;
    f.Quartiles[key] = *spread;
  }
  // The floor, round by round: curl's time and the parse's against `curl | pup`.
  std::vector<double> floor = ravo::bench::ValuesOf(runs["curl"], "wall_ms");
  const std::vector<double> parse = ravo::bench::ValuesOf(runs["parse"], "parse_ms");
  floor.resize(std::min(floor.size(), parse.size()));
  for (size_t i = 0; i < floor.size(); ++i) floor[i] += parse[i];
  const auto floorSpread = ravo::bench::SpreadOf(
      ravo::bench::RatiosOf(floor, ravo::bench::ValuesOf(runs["pup"], "wall_ms")));
  if (!floorSpread) return {{}, Fail("no figures for the floor in " + p.Out + "/parse.txt")};
  f.Medians["ratio_floor"] = floorSpread->Median;
  f.Quartiles["ratio_floor"] = *floorSpread;
  const std::tuple<const char*, const char*, const char*> benchmarks[] = {
      {"screen_first", "BmFirstFrame/1", "real_time"},
      {"screen_steady", "BmSteadyFrame/scale:1/loading:0", "real_time"},
      {"screen_steady_bars", "BmSteadyFrame/scale:1/loading:1", "real_time"},
      {"screen_first_cpu", "BmFirstFrame/1", "cpu_time"},
      {"screen_steady_cpu", "BmSteadyFrame/scale:1/loading:0", "cpu_time"},
      {"screen_steady_bars_cpu", "BmSteadyFrame/scale:1/loading:1", "cpu_time"},
  };
  for (const auto& [key, name, field] : benchmarks) {
    const auto v = BenchMedian(bench, name, field);
    if (!v) return {{}, Fail(std::string("no ") + name + " median in " + screen.OutFile)};
    f.Medians[key] = *v;
  }
  return {std::move(f), std::nullopt};
}

base::Result<void> Main(const Options& o) {
  const Paths p;
  for (const std::string& b : {p.Ravo, p.Rates, p.Screen, p.Bare, p.Probe, p.Server, p.Parse})
    if (access(b.c_str(), X_OK) != 0) return {Fail(b + " is missing: run without --no-build")};
  for (const char* tool : {"Xvfb", "weston", "curl", "pup", "node", "npm"})
    if (devkit::FindProgram(tool).empty())
      return {Fail(std::string(tool) + " is missing: run scripts/setup.sh")};
  if (auto node = ravo::bench::PrepareNodeReader(p.NodeDir, p.NodeScript); !node.Ok()) return node;

  std::error_code error;
  std::filesystem::remove_all(p.Out, error);
  std::filesystem::create_directories(p.Out, error);
  Stage s;
  s.Tmp = devkit::MakeTempDir("perf-ratios-");
  auto x = devkit::StartXvfb(1280, 1100);
  if (!x.Ok()) return {x.Error};
  s.X = std::move(x.Value);
  auto pages = ravo::bench::StartPageServer(p.Server, s.Tmp, p.Out + "/server.log");
  if (!pages.Ok()) return {pages.Error};
  s.Pages = std::move(pages.Value);
  // weston on the same X server, for the Wayland pair.
  devkit::CompositorOptions weston;
  weston.XDisplay = s.X.Display;
  weston.WidthPt = 1240, weston.HeightPt = 1080;
  weston.Socket = "wayland-perf";
  weston.LogFile = p.Out + "/weston.log";
  auto wayland = devkit::StartCompositor(weston);
  if (!wayland.Ok()) return {Fail("weston did not start (see " + weston.LogFile + ")")};
  s.Wayland = std::move(wayland.Value);

  const auto figures = Measure(o, p, s);
  if (!figures.Ok()) return {figures.Error};
  std::map<std::string, double> before;
  if (!o.Before.empty()) before = ravo::bench::ParseSaved(devkit::ReadFile(o.Before));
  std::fputs(ravo::bench::RatioReport(figures.Value, before).c_str(), stdout);
  std::printf("load average at the end: %s; raw results in %s/\n", LoadAverage().c_str(),
              p.Out.c_str());
  if (!o.Save.empty()) {
    std::ofstream(o.Save) << ravo::bench::SavedText(figures.Value.Medians);
    std::printf("medians saved to %s\n", o.Save.c_str());
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  // An interrupt reaches the programs being measured too; the run that it ends stops the
  // measurement, and the servers are stopped on the way out.
  struct sigaction stop {};
  stop.sa_handler = [](int) { gInterrupted = true; };
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  const base::Result<void> done = Main(o);
  if (!done.Ok()) {
    std::fprintf(stderr, "perf-ratios: %s\n", done.Error->Text.c_str());
    return gInterrupted ? 130 : 1;
  }
  return 0;
}
