// What happens between a click on the Kwadrat button and the frame that shows its rates, against
// a demo office page on loopback: the download (network), reading the page (parse and walk), the
// whole fetch task (both, then the vault), and the frame that shows the entry (layout and
// rasterising at 1000 × 1000). The connection is kept between iterations, as between clicks.
//
// Run: click_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "base/clock.h"
#include "devkit/http_server.h"
#include "pages.h"
#include "ravo/fetching_data/http_client.h"
#include "ravo/fetching_data/pages.h"
#include "ravo/main/fetch_tasks.h"
#include "ravo/main/fonts.h"
#include "ravo/main/frame.h"
#include "ravo/main/theme.h"
#include "ravo/utilities/main_screen.h"
#include "toolkit/raster.h"

namespace {

using namespace std::chrono_literals;

struct Office {
  std::string Page = demo::KwadratPage({{"USD", "dolar", 3.98, 4.04},
                                        {"EUR", "euro", 4.26, 4.31},
                                        {"CHF", "frank", 4.52, 4.61},
                                        {"GBP", "funt", 4.95, 5.06}});
  std::unique_ptr<ravo::devkit::HttpServer> Running;
  std::string Url;
  Office() {
    auto s = std::make_unique<httplib::Server>();
    s->Get("/tabela.htm", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(Page, "text/html");
    });
    Running = ravo::devkit::StartHttpServer(std::move(s));
    Url = ravo::devkit::BaseUrl(*Running) + "/tabela.htm";
  }
};

// The rules by which the program reads the Kwadrat office's page.
const ravo::utilities::PageRules& KwadratRules() {
  return ravo::utilities::OfficeByKey("kwadrat")->Page;
}

Office& TheOffice() {
  static Office* o = new Office;  // lives for the whole run
  return *o;
}

void BmNetwork(benchmark::State& state) {
  for (auto _ : state) {
    const base::Deadline d = base::NewDeadline(10s);
    auto out = ravo::fetching_data::HttpGet(TheOffice().Url, d, d.At);
    benchmark::DoNotOptimize(out.Value.Body.data());
  }
  state.SetLabel(std::to_string(TheOffice().Page.size()) + " bytes");
}
BENCHMARK(BmNetwork)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BmReadPage(benchmark::State& state) {
  for (auto _ : state) {
    auto r = ravo::fetching_data::ReadRatePage(KwadratRules(), TheOffice().Page,
                                               base::Clock::now() + 10s, "EUR");
    benchmark::DoNotOptimize(r.Value.BuyRate.data());
  }
}
BENCHMARK(BmReadPage)->Unit(benchmark::kMicrosecond);

void BmFetchTask(benchmark::State& state) {
  ravo::utilities::AppState s;
  const ravo::main::OfficeTask task{TheOffice().Url, 60s, &KwadratRules()};
  for (auto _ : state)
    ravo::main::RunFetchTask(
        s, [] {}, task, "EUR");
  if (!s.Vault->LastEntry || !s.Vault->LastEntry->Error.empty()) state.SkipWithError("no rates");
}
BENCHMARK(BmFetchTask)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BmFrameWithRates(benchmark::State& state) {
  auto faces = ravo::main::loadFontCollection();
  const toolkit::UiTheme theme = ravo::main::NewAppTheme(std::move(faces.Value));
  ravo::utilities::AppState s;
  ravo::main::RunFetchTask(
      s, [] {}, {TheOffice().Url, 60s, &KwadratRules()}, "EUR");
  s.SelectedCantor = "kwadrat";
  toolkit::Ops ops;
  toolkit::Image img;
  toolkit::Resize(img, 1000, 1000);
  for (auto _ : state) {
    toolkit::Reset(ops);
    toolkit::LayoutContext ctx{
        toolkit::Exact(1000, 1000), {1, 1}, base::Clock::now(), &ops, nullptr};
    ravo::main::PaintBackground(ctx);
    ravo::utilities::LayoutUI(ctx, theme, s);
    toolkit::Rasterize(ops, img);
    benchmark::DoNotOptimize(toolkit::Pixels(img));
  }
}
BENCHMARK(BmFrameWithRates)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
