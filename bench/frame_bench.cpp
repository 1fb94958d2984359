// One frame of the window's background: the gradient op and rasterising it.
#include <benchmark/benchmark.h>

#include "ravo/main/frame.h"
#include "toolkit/raster.h"

namespace {

void BmBackgroundFrame(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  toolkit::Ops ops;
  toolkit::Image img;
  toolkit::Resize(img, size, size);
  for (auto _ : state) {
    toolkit::Reset(ops);
    toolkit::LayoutContext ctx{toolkit::Exact(size, size), {}, {}, &ops, nullptr};
    ravo::main::PaintBackground(ctx);
    toolkit::Rasterize(ops, img);
    benchmark::DoNotOptimize(toolkit::Pixels(img));
  }
}
BENCHMARK(BmBackgroundFrame)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
