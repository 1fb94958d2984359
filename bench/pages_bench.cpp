// Parsing and walking office pages held in memory: a page of the usual size (about 100 KB) and a
// large one (about 5 MB), each made up like a real office page (rate_pages.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "html/document.h"
#include "rate_pages.h"
#include "ravo/fetching_data/pages.h"

namespace {

// Builds the page once, before the timed loop, so only ReadRatePage is measured. `office` must be
// a key of the office table, since the lookup's result is dereferenced unchecked.
void ReadPage(benchmark::State& state, std::string_view office, size_t bytes, int rows) {
  const std::string page = ravo::bench::MakeRatePage(office, bytes, rows);
  const ravo::utilities::PageRules& rules = ravo::utilities::OfficeByKey(office)->Page;
  for (auto _ : state) {
    // The deadline is set afresh on each pass, so a long run cannot use it up.
    const auto result = ravo::fetching_data::ReadRatePage(
        rules, page, base::Clock::now() + std::chrono::seconds(60), "GBP");
    if (!result.Ok()) state.SkipWithError(result.Error->Text.c_str());
    benchmark::DoNotOptimize(result.Value.BuyRate.data());
  }
  // Counts the page's real length, which need not equal the requested `bytes`.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.counters["page_bytes"] = static_cast<double>(page.size());
}

// At 100 KB this parses the same page as tadek_100KB; at 5 MB it has 40 rows against tadek_5MB's
// 2000, so those two times are not directly comparable.
void ParseOnly(benchmark::State& state, size_t bytes) {
  const std::string page = ravo::bench::MakeRatePage("tadek", bytes, 40);
  for (auto _ : state) {
    // `parsed` dies at the end of each pass, so freeing it is timed too.
    auto parsed = html::Parse(page, base::Clock::now() + std::chrono::seconds(60));
    benchmark::DoNotOptimize(parsed.Value.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

constexpr size_t kSmall = size_t{100} * 1000;
constexpr size_t kLarge = size_t{5} * 1000 * 1000;

// Rows grow with size: 100,000 / 40 and 5,000,000 / 2000 both ask for 2500 bytes a row.
BENCHMARK_CAPTURE(ReadPage, tadek_100KB, "tadek", kSmall, 40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPage, kwadrat_100KB, "kwadrat", kSmall, 40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPage, supersam_100KB, "supersam", kSmall, 40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPage, tadek_5MB, "tadek", kLarge, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPage, kwadrat_5MB, "kwadrat", kLarge, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPage, supersam_5MB, "supersam", kLarge, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseOnly, parse_100KB, kSmall)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseOnly, parse_5MB, kLarge)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it must stay outside the unnamed namespace.
BENCHMARK_MAIN();
