// Parsing and walking office pages held in memory: a page of the usual size (about 100 KB) and a
// large one (about 5 MB), each made up like a real office page (rate_pages.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "base/clock.h"
#include "html/document.h"
#include "rate_pages.h"
#include "ravo/fetching_data/pages.h"

namespace {

using ravo::fetching_data::Office;

void ReadPage(benchmark::State& state, Office office, size_t bytes, int rows) {
  const std::string page = ravo::bench::MakeRatePage(office, bytes, rows);
  for (auto _ : state) {
    const auto result = ravo::fetching_data::ReadRatePage(
        office, page, base::Clock::now() + std::chrono::seconds(60), "GBP");
    if (!result.Ok()) {
      state.SkipWithError(result.Error->Text.c_str());
    }
    benchmark::DoNotOptimize(result.Value.BuyRate.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.counters["page_bytes"] = static_cast<double>(page.size());
}

void ParseOnly(benchmark::State& state, size_t bytes) {
  const std::string page = ravo::bench::MakeRatePage(Office::Tadek, bytes, 40);
  for (auto _ : state) {
    auto parsed = html::Parse(page, base::Clock::now() + std::chrono::seconds(60));
    benchmark::DoNotOptimize(parsed.Value.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

constexpr size_t kSmall = size_t{100} * 1000;
constexpr size_t kLarge = size_t{5} * 1000 * 1000;

BENCHMARK_CAPTURE(ReadPage, tadek_100KB, Office::Tadek, kSmall, 40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPage, kwadrat_100KB, Office::Kwadrat, kSmall, 40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPage, supersam_100KB, Office::Supersam, kSmall, 40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPage, tadek_5MB, Office::Tadek, kLarge, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPage, kwadrat_5MB, Office::Kwadrat, kLarge, 2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPage, supersam_5MB, Office::Supersam, kLarge, 2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseOnly, parse_100KB, kSmall)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseOnly, parse_5MB, kLarge)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
