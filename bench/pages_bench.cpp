// Parsing and walking office pages held in memory: a page of the usual size (about 100 KB) and a
// large one (about 5 MB), each made up here like a real office page: head with styles and
// scripts, navigation, news paragraphs with links, and the rate table among them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "base/clock.h"
#include "html/document.h"
#include "ravo/fetching_data/pages.h"

namespace {

using ravo::fetching_data::Office;

std::string Filler(int block) {
  std::string out =
      "<div class=\"news\"><h3>Aktualności " + std::to_string(block) +
      "</h3><p>Zapraszamy do kantoru od poniedziałku do piątku w godzinach 9&ndash;17, "
      "w soboty 9&ndash;13. <a href=\"/o-nas.html?id=" +
      std::to_string(block) +
      "\">Więcej</a> informacji o <b>kursach</b> walut i <i>przelewach</i>.</p>"
      "<ul><li><a href=\"/a\">Kursy</a></li><li><a href=\"/b\">Kontakt</a></li>"
      "<li><a href=\"/c\">Mapa</a></li></ul><!-- blok " +
      std::to_string(block) + " --></div>\n";
  return out;
}

std::string RateTable(Office office, int rows) {
  static const char* const kCodes[] = {"USD", "EUR", "GBP", "CHF", "CZK", "NOK", "SEK", "DKK"};
  std::string out;
  switch (office) {
    case Office::Tadek:
      out =
          "<table class=\"kursy_walut main\"><tr><th></th><th>Kod</th><th>Nazwa</th><th>Kupno</th>"
          "<th>Sprzedaż</th></tr>";
      break;
    case Office::Kwadrat:
      out =
          "<table "
          "id=\"AutoNumber2\"><tr><td>Waluta</td><td>Kod</td><td>Kupno</td><td>Sprzedaż</td></tr>";
      break;
    case Office::Supersam:
      out =
          "<div><table class=\"mceItemTable cellPadding=4 width=90%\"><tr><td>Waluta</td>"
          "<td>Jedn.</td><td>Kupno</td><td>Sprzedaż</td></tr>";
      break;
  }
  for (int i = 0; i < rows; ++i) {
    // The wanted code (GBP) comes last, so every walk visits every row.
    const std::string code = i == rows - 1 ? "GBP" : kCodes[i % 8] + std::to_string(i);
    const std::string buy = std::to_string(400 + i) + ".10";
    const std::string sell = std::to_string(410 + i) + ".90";
    // Appended piece by piece: the generator runs once, but stays free of needless temporaries.
    const char* const* pieces = nullptr;
    static const char* const kTadek[] = {"<tr><td><img src=\"f.png\"></td><td> ",
                                         " </td><td>waluta</td><td>", "</td><td>", "</td></tr>"};
    static const char* const kKwadrat[] = {"<tr><td><img src=\"f.gif\"></td><td><font><b>1 ",
                                           "</b></font></td><td><b>", "</b></td><td><b>",
                                           "</b></td></tr>"};
    static const char* const kSupersam[] = {"<tr><td><span style=\"FONT-SIZE: medium\">",
                                            " (waluta)</span></td><td>1</td><td>", "</td><td>",
                                            "</td></tr>"};
    switch (office) {
      case Office::Tadek:
        pieces = kTadek;
        break;
      case Office::Kwadrat:
        pieces = kKwadrat;
        break;
      case Office::Supersam:
        pieces = kSupersam;
        break;
    }
    out.append(pieces[0]).append(code).append(pieces[1]).append(buy).append(pieces[2]);
    out.append(sell).append(pieces[3]);
  }
  out += office == Office::Supersam ? "</table></div>" : "</table>";
  return out;
}

std::string MakePage(Office office, size_t bytes, int rows) {
  std::string page =
      "<!DOCTYPE html><html lang=\"pl\"><head><meta charset=\"utf-8\"><title>Kantor</title>"
      "<style>body{font-family:sans-serif}.news{margin:1em}</style>"
      "<script>var rates = {loaded: true}; function show(x) { return x < 3 && x > 1; }</script>"
      "</head><body><div id=\"menu\"><a href=\"/\">Start</a> | <a href=\"/kursy\">Kursy</a></div>";
  int block = 0;
  while (page.size() < bytes / 2) {
    page += Filler(block++);
  }
  page += RateTable(office, rows);
  while (page.size() < bytes) {
    page += Filler(block++);
  }
  page += "</body></html>";
  return page;
}

void ReadPage(benchmark::State& state, Office office, size_t bytes, int rows) {
  const std::string page = MakePage(office, bytes, rows);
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
  const std::string page = MakePage(Office::Tadek, bytes, 40);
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
