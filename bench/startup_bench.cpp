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

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;

void BmStartToFirstFrame(benchmark::State& state) {
  Xvfb x = StartXvfb();
  for (auto _ : state) {
    const auto start = base::Clock::now();
    GuiProcess app = StartGuiProcess({RAVO_BINARY}, x);
    const auto w = FindWindow(x, "Ravo", 10s);
    if (!w) {
      state.SkipWithError("no window");
      break;
    }
    while (!Near(PixelOf(x, *w, 2, 0), {100, 100, 0, 255}, 3) && base::Clock::now() - start < 10s)
      std::this_thread::sleep_for(1ms);
    state.SetIterationTime(std::chrono::duration<double>(base::Clock::now() - start).count());
    CloseWindow(x, *w);
    devkit::Wait(app.Proc, 5s);
  }
  StopXvfb(x);
}
BENCHMARK(BmStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace ravo::testing

BENCHMARK_MAIN();
