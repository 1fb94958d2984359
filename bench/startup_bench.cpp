// Time from starting the real program to its first frame being on the screen (fonts parsed,
// theme built, main screen laid out and shown), under a private Xvfb. The frame counts as shown
// when the window's top row has the background's upper colour.
//
// Run: startup_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/clock.h"
#include "devkit/displays.h"
#include "devkit/process.h"
#include "devkit/x_windows.h"

namespace ravo::bench {
namespace {

using namespace std::chrono_literals;

// The upper colour of the background's gradient, as the top row shows it.
bool ShowsBackground(devkit::Rgb p) {
  return std::abs(p.R - 100) <= 3 && std::abs(p.G - 100) <= 3 && p.B <= 3;
}

void BmStartToFirstFrame(benchmark::State& state) {
  base::Result<devkit::XServer> x = devkit::StartXvfb(1280, 1100);
  if (!x.Ok()) {
    state.SkipWithError(x.Error->Text.c_str());
    return;
  }
  Display* d = devkit::OpenDisplay(x.Value.Display.c_str());
  for (auto _ : state) {
    const auto start = base::Clock::now();
    devkit::Launch launch;
    launch.Argv = {RAVO_BINARY};
    launch.Env = {"DISPLAY=" + x.Value.Display};
    launch.Unset = {"GDK_SCALE"};
    devkit::Process app = devkit::Start(launch);
    std::optional<devkit::TopLevel> w;
    bool shown = false;
    while (!shown && base::Clock::now() - start < 10s) {
      if (!w) w = devkit::MappedTopLevel(d, "Ravo");
      shown = w && ShowsBackground(devkit::PixelAt(d, w->Id, 2, 0));
      if (!shown) std::this_thread::sleep_for(1ms);
    }
    if (!shown) {
      state.SkipWithError("no frame within 10 s");
      devkit::Stop(app);
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(base::Clock::now() - start).count());
    devkit::AskToClose(d, w->Id);
    if (!devkit::Wait(app, 5s)) devkit::Stop(app);
  }
  XCloseDisplay(d);
  devkit::StopXvfb(x.Value);
}
BENCHMARK(BmStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace ravo::bench
BENCHMARK_MAIN();
