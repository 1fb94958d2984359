// What the screen's texts cost per frame: the title ("Ravo", 90 sp, bold) and the subtitle
// (18 sp, wrapped in 1000 px), with an empty paragraph cache (cold) and with the cache that a
// frame showing the same texts again finds (cached). Also: loading the collection and theme.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ravo/main/fonts.h"
#include "ravo/main/theme.h"
#include "toolkit/label.h"
#include "toolkit/theme.h"

namespace {

using namespace toolkit;

const char* const kSubtitle = "Die Wechselkurse der örtlichen Wechselstuben an";

UiTheme& Theme() {
  static UiTheme theme = [] {
    auto faces = ravo::main::loadFontCollection();
    if (!faces.Ok()) std::abort();
    return ravo::main::NewAppTheme(std::move(faces.Value));
  }();
  return theme;
}

LabelStyle Title() {
  LabelStyle s = Headline(Theme(), "Ravo");
  s.TextSizeSp = 90;
  s.Font.Weight = weight::kBold;
  s.Alignment = TextAlign::Middle;
  return s;
}

LabelStyle Subtitle() {
  LabelStyle s = MakeLabel(Theme(), 18, kSubtitle);
  s.Alignment = TextAlign::Middle;
  return s;
}

void ClearCache(TextShaper& s) {
  for (ParagraphCache& c : s.Cache) c.clear();
  s.Cached = 0;
}

void Run(benchmark::State& state, const LabelStyle& style, bool cold) {
  Ops ops;
  LayoutContext ctx{{980, 0, 980, 1000}, {1, 1}, {}, &ops, nullptr};
  for (auto _ : state) {
    if (cold) ClearCache(*Theme().Shaper);
    Reset(ops);
    benchmark::DoNotOptimize(LayoutLabel(ctx, style));
  }
}

void BmTitleCold(benchmark::State& s) {
  Run(s, Title(), true);
}
void BmTitleCached(benchmark::State& s) {
  Run(s, Title(), false);
}
void BmSubtitleCold(benchmark::State& s) {
  Run(s, Subtitle(), true);
}
void BmSubtitleCached(benchmark::State& s) {
  Run(s, Subtitle(), false);
}

void BmLoadFontCollectionAndTheme(benchmark::State& state) {
  for (auto _ : state) {
    auto faces = ravo::main::loadFontCollection();
    UiTheme theme = ravo::main::NewAppTheme(std::move(faces.Value));
    benchmark::DoNotOptimize(theme);
  }
}

BENCHMARK(BmTitleCold);
BENCHMARK(BmTitleCached);
BENCHMARK(BmSubtitleCold);
BENCHMARK(BmSubtitleCached);
BENCHMARK(BmLoadFontCollectionAndTheme);

}  // namespace

BENCHMARK_MAIN();
