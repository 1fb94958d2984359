// One office page fetched over loopback: by the shared client alone, by the whole reader (fetch
// and read), and by a plain libcurl easy handle as the yardstick. Every variant keeps its
// connection between iterations, as the program does between clicks.
//
// Run: fetch_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

#include "devkit/http_server.h"
#include "ravo/fetching_data/fetchers.h"
#include "ravo/fetching_data/http_client.h"

namespace {

// A Tadek-style page of about 120 KB: many rate rows, the wanted one last.
std::string MakePage() {
  std::string page = "<html><head><title>Kursy</title></head><body>";
  page += "<p>" + std::string(40000, 'x') + "</p><table class=\"kursy_walut\"><tbody>";
  for (int i = 0; i < 600; ++i) {
    page += "<tr><td><img src=\"f.png\"></td><td>X" + std::to_string(i) +
            "</td><td>waluta</td><td>100.00</td><td>101.00</td></tr>";
  }
  page += "<tr><td></td><td>EUR</td><td>euro</td><td>428.40</td><td>436.90</td></tr>";
  page += "</tbody></table></body></html>";
  return page;
}

struct Server {
  std::string Page = MakePage();
  std::unique_ptr<ravo::devkit::HttpServer> Running;
  std::string Url;
  Server() {
    auto s = std::make_unique<httplib::Server>();
    s->Get("/", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(Page, "text/html");
    });
    Running = ravo::devkit::StartHttpServer(std::move(s));
    Url = ravo::devkit::BaseUrl(*Running) + "/";
  }
};

Server& TheServer() {
  static Server* s = new Server;  // lives for the whole run
  return *s;
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void BmCurlEasyDownload(benchmark::State& state) {
  const std::string& url = TheServer().Url;
  CURL* easy = curl_easy_init();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  for (auto _ : state) {
    body.clear();
    if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("download failed");
    benchmark::DoNotOptimize(body.data());
  }
  curl_easy_cleanup(easy);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheServer().Page.size()));
}
BENCHMARK(BmCurlEasyDownload)->UseRealTime();

void BmSharedClientDownload(benchmark::State& state) {
  const std::string& url = TheServer().Url;
  for (auto _ : state) {
    const base::Deadline deadline = base::NewDeadline(std::chrono::seconds(10));
    auto got = ravo::fetching_data::HttpGet(url, deadline, deadline.At);
    if (!got.Ok()) state.SkipWithError(got.Error->Text.c_str());
    benchmark::DoNotOptimize(got.Value.Body.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheServer().Page.size()));
}
BENCHMARK(BmSharedClientDownload)->UseRealTime();

void BmFetchAndReadTadekPage(benchmark::State& state) {
  const std::string& url = TheServer().Url;
  for (auto _ : state) {
    const auto got =
        ravo::fetching_data::FetchRatesC1(base::NewDeadline(std::chrono::seconds(10)), url, "EUR");
    if (!got.Ok()) state.SkipWithError(got.Error->Text.c_str());
    benchmark::DoNotOptimize(got.Value.BuyRate.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheServer().Page.size()));
}
BENCHMARK(BmFetchAndReadTadekPage)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
