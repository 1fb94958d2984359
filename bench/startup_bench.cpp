// Time from starting the real program to its first frame being on the screen (fonts parsed,
// theme built, main screen laid out and shown), under a private Xvfb. The frame counts as shown
// when the window's top row has the background's upper colour.
//
// Run: startup_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "base/clock.h"
#include "support/window_kit.h"

namespace {

using namespace std::chrono_literals;

void BmStartToFirstFrame(benchmark::State& state) {
  guikit::Xvfb x = guikit::StartXvfb();
  for (auto _ : state) {
    const auto start = base::Clock::now();
    guikit::Process app = guikit::Start({RAVO_BINARY}, x);
    const auto w = guikit::FindWindow(x, "Ravo", 10s);
    if (!w) {
      state.SkipWithError("no window");
      break;
    }
    while (!guikit::Near(guikit::PixelOf(x, *w, 2, 0), {100, 100, 0, 255}, 3) &&
           base::Clock::now() - start < 10s) {
      std::this_thread::sleep_for(1ms);
    }
    state.SetIterationTime(std::chrono::duration<double>(base::Clock::now() - start).count());
    guikit::CloseWindow(x, *w);
    guikit::WaitExit(app, 5s);
  }
  guikit::StopXvfb(x);
}
BENCHMARK(BmStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
