// The history of ravo-rates:
//   - keeping one reading of every office (one transaction, committed to the disk, as a watch
//     does), in a history that already holds a year of readings: the time per reading;
//   - the real program showing (`history EUR` as text, JSON and CSV, and its `--summary`) and
//     drawing (`--plot` PNG and SVG) one currency of a history of 1,000,008 readings: the offices
//     of the table times the currencies of the table, every five minutes for about a year, from
//     process start to its end, its output thrown away. Each office's rates move on a random walk
//     at every reading (the worst case: a real office changes its rates a few times a day), or,
//     with --hourly, about once an hour.
// The year of readings is made once, in this benchmark's build folder, and used again.
//
// Run: history_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "devkit/process.h"
#include "history.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/office_table.h"

namespace {

using ravo::rates::HistoryDb;
using ravo::rates::StoredReading;

constexpr int64_t kStepMicros = 5LL * 60 * 1'000'000;
constexpr int64_t kStart = 1'735'689'600LL * 1'000'000;  // 2025-01-01T00:00:00Z

// Steps enough that offices × currencies × steps is just above a million.
int64_t Steps() {
  const int64_t perStep =
      int64_t(ravo::utilities::kOffices.size() * ravo::utilities::kCurrencies.size());
  return (1'000'000 + perStep - 1) / perStep;
}

// One reading of every office of the table for `currency` at `at`, the rates on a random walk.
std::vector<StoredReading> ReadingsAt(const std::string& currency, int64_t at, double level) {
  std::vector<StoredReading> batch;
  for (size_t o = 0; o < ravo::utilities::kOffices.size(); ++o) {
    const ravo::utilities::OfficeFacts& office = ravo::utilities::kOffices[o];
    StoredReading r;
    r.Office = std::string(office.Key);
    r.Currency = currency;
    r.ReadAt = at + int64_t(o) * 1000;
    r.QuotedPer = office.QuotedPer100 ? 100 : 1;
    const double buy = level + 0.004 * double(o), sell = buy + 0.05;
    char text[32];
    std::snprintf(text, sizeof text, r.QuotedPer == 100 ? "%.2f" : "%.4f", buy * r.QuotedPer);
    r.Buy = text;
    std::snprintf(text, sizeof text, r.QuotedPer == 100 ? "%.2f" : "%.4f", sell * r.QuotedPer);
    r.Sell = text;
    r.BuyPerUnit = buy;
    r.SellPerUnit = sell;
    batch.push_back(std::move(r));
  }
  return batch;
}

bool gHourly = false;

// The data folder that holds the year of readings, made at the first run.
const std::string& YearOfReadings() {
  static const std::string home = [] {
    const std::string dir =
        std::string(RAVO_BENCH_DIR) + (gHourly ? "/history-year-hourly" : "/history-year");
    const std::string path = dir + "/ravo/history.sqlite3";
    const std::string done = dir + "/complete";
    if (std::filesystem::exists(done)) return dir;
    std::filesystem::remove_all(dir);
    base::Result<HistoryDb> h = ravo::rates::OpenHistoryToWrite(path);
    if (!h.Ok()) std::abort();
    std::mt19937 random(7);
    std::normal_distribution<double> move(0, 0.002);
    std::bernoulli_distribution moves(gHourly ? 1.0 / 12 : 1.0);
    for (const ravo::utilities::CurrencyFacts& c : ravo::utilities::kCurrencies) {
      double level = 4.0;
      std::vector<StoredReading> chunk;
      for (int64_t step = 0; step < Steps(); ++step) {
        if (moves(random)) level = std::clamp(level + move(random), 3.5, 4.5);
        for (StoredReading& r : ReadingsAt(std::string(c.Code), kStart + step * kStepMicros, level))
          chunk.push_back(std::move(r));
        if (chunk.size() >= 30'000 || step + 1 == Steps()) {
          if (!ravo::rates::StoreReadings(h.Value, chunk).Ok()) std::abort();
          chunk.clear();
        }
      }
    }
    ravo::devkit::WriteFile(done, "");
    return dir;
  }();
  return home;
}

void BmKeepOneReadingOfEveryOffice(benchmark::State& state) {
  const std::string dir = ravo::devkit::MakeTempDir("ravo-history-bench-");
  std::filesystem::copy(YearOfReadings() + "/ravo", dir + "/ravo");
  base::Result<HistoryDb> h = ravo::rates::OpenHistoryToWrite(dir + "/ravo/history.sqlite3");
  if (!h.Ok()) return state.SkipWithError(h.Error->Text.c_str());
  int64_t at = kStart + Steps() * kStepMicros;
  for (auto _ : state) {
    const std::vector<StoredReading> batch = ReadingsAt("EUR", at, 4.0);
    at += kStepMicros;
    if (!ravo::rates::StoreReadings(h.Value, batch).Ok()) state.SkipWithError("not kept");
  }
  // Per reading, in the time that passed: the commit waits for the disk.
  state.counters["per_reading"] =
      benchmark::Counter(double(state.iterations() * int64_t(ravo::utilities::kOffices.size())),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  h.Value.Db.reset();
  ravo::devkit::RemoveTree(dir);
}
BENCHMARK(BmKeepOneReadingOfEveryOffice)->Unit(benchmark::kMillisecond)->UseRealTime();

// The user and system time of the children that have ended, in seconds.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The whole program on the year of readings, from start to end.
void RunRavoRates(benchmark::State& state, const std::vector<std::string>& args) {
  const std::string home = YearOfReadings();
  const std::string out = ravo::devkit::MakeTempDir("ravo-history-bench-");
  double cpu = 0;
  for (auto _ : state) {
    ravo::devkit::Launch launch;
    launch.Argv = {RAVO_RATES_BIN, "history", std::string(ravo::utilities::kCurrencies[0].Code)};
    // "OUT/" stands for a folder of the benchmark's own.
    for (const std::string& a : args)
      launch.Argv.push_back(a.starts_with("OUT/") ? out + a.substr(3) : a);
    launch.Env = {"XDG_DATA_HOME=" + home, "TZ=UTC"};
    launch.Out = ravo::devkit::Sink::Discard;
    launch.Err = ravo::devkit::Sink::Discard;
    const double cpuBefore = ChildrenCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const std::optional<int> status = ravo::devkit::RunToEnd(launch);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu += ChildrenCpuSeconds() - cpuBefore;
    if (status != 0) state.SkipWithError("ravo-rates failed");
  }
  // The processor time of the program itself, which a busy machine changes less than the time
  // that passes.
  state.counters["program_cpu_ms"] = 1000 * cpu / double(state.iterations());
  ravo::devkit::RemoveTree(out);
}

void BmHistoryText(benchmark::State& state) {
  RunRavoRates(state, {});
}
void BmHistoryJson(benchmark::State& state) {
  RunRavoRates(state, {"--json"});
}
void BmHistoryCsv(benchmark::State& state) {
  RunRavoRates(state, {"--csv"});
}
void BmHistoryPlotPng(benchmark::State& state) {
  RunRavoRates(state, {"--plot", "OUT/chart.png"});
}
void BmHistoryPlotSvg(benchmark::State& state) {
  RunRavoRates(state, {"--plot", "OUT/chart.svg"});
}
// Is now a good time: every office's latest, change, lows and highs over the whole year.
void BmHistorySummary(benchmark::State& state) {
  RunRavoRates(state, {"--summary"});
}
void BmHistoryOneOfficeSinceAWeek(benchmark::State& state) {
  RunRavoRates(
      state, {"--office", std::string(ravo::utilities::kOffices[0].Key), "--since", "2026-01-15"});
}
BENCHMARK(BmHistoryText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BmHistoryJson)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BmHistoryCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BmHistoryPlotPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BmHistoryPlotSvg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BmHistorySummary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BmHistoryOneOfficeSinceAWeek)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i)
    if (std::string_view(argv[i]) == "--hourly")
      gHourly = true;
    else
      args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
