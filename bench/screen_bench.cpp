// One frame of the main screen as the frame loop makes it (background, clicks, LayoutUI) and
// rasterised as Submit does, in a 1000 × 1000 dp window at 1 and 2 px per dp.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/clock.h"
#include "ravo/main/fonts.h"
#include "ravo/main/frame.h"
#include "ravo/main/theme.h"
#include "ravo/utilities/main_screen.h"
#include "toolkit/raster.h"

namespace {

toolkit::UiTheme MakeTheme() {
  auto faces = ravo::main::loadFontCollection();
  if (!faces.Ok()) {
    std::fprintf(stderr, "fonts: %s\n", faces.Error->Text.c_str());
    std::abort();
  }
  return ravo::main::NewAppTheme(std::move(faces.Value));
}

void Frame(ravo::utilities::AppState& state, const toolkit::UiTheme& theme, toolkit::Ops& ops,
           toolkit::Image& img, float scale) {
  const int side = static_cast<int>(std::lround(1000 * scale));
  toolkit::Reset(ops);
  toolkit::LayoutContext ctx{
      toolkit::Exact(side, side), {scale, scale}, base::Clock::now(), &ops, nullptr};
  ravo::main::FrameHooks hooks;
  hooks.Layout = [&theme](toolkit::LayoutContext& c, ravo::utilities::AppState& s) {
    ravo::utilities::LayoutUI(c, theme, s);
  };
  ravo::main::FrameSteps(state, ctx, hooks);
  toolkit::Resize(img, side, side);
  toolkit::Rasterize(ops, img);
  benchmark::DoNotOptimize(toolkit::Pixels(img));
}

// The program's first frame: fonts parsed, a new shaper with empty caches, a new image.
void BmFirstFrame(benchmark::State& st) {
  const float scale = static_cast<float>(st.range(0));
  for (auto _ : st) {
    const toolkit::UiTheme theme = MakeTheme();
    ravo::utilities::AppState state;
    toolkit::Ops ops;
    toolkit::Image img;
    Frame(state, theme, ops, img, scale);
  }
}
BENCHMARK(BmFirstFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Every later frame: the same theme, list and image; shaped texts and glyphs cached. The
// second argument shows the loading bars in place of the office buttons.
void BmSteadyFrame(benchmark::State& st) {
  const float scale = static_cast<float>(st.range(0));
  const toolkit::UiTheme theme = MakeTheme();
  ravo::utilities::AppState state;
  state.IsLoading = st.range(1) != 0;
  state.IsLoadingStart = base::Clock::now();
  toolkit::Ops ops;
  toolkit::Image img;
  Frame(state, theme, ops, img, scale);
  for (auto _ : st) Frame(state, theme, ops, img, scale);
}
BENCHMARK(BmSteadyFrame)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"scale", "loading"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
