// ravo-rates OFFICE CURRENCY [--url URL]: reads one office's rate page the way the program does
// and prints the currency's buy and sell texts, or the failure's text.
#include <cstdio>
#include <string>
#include <string_view>

#include "ravo/fetching_data/fetchers.h"

namespace {

using ravo::fetching_data::FetchRatesC1;
using ravo::fetching_data::FetchRatesC2;
using ravo::fetching_data::FetchRatesC3;

struct Office {
  std::string_view Key;
  std::string_view Url;  // the built-in address
  std::chrono::seconds Deadline;
  base::Result<ravo::utilities::ExchangeRates> (*Fetch)(const base::Deadline&, std::string_view,
                                                        std::string_view);
};

constexpr Office kOffices[] = {
    {"tadek", "https://tadek.invalid", std::chrono::seconds(10), FetchRatesC1},
    {"kwadrat", "https://kwadrat.invalid/tabela.htm", std::chrono::seconds(60), FetchRatesC2},
    {"supersam", "http://supersam.invalid/", std::chrono::seconds(10), FetchRatesC3},
};

int Usage() {
  std::fputs("usage: ravo-rates tadek|kwadrat|supersam CURRENCY [--url URL]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return Usage();
  const Office* chosen = nullptr;
  for (const Office& o : kOffices) {
    if (o.Key == argv[1]) chosen = &o;
  }
  if (!chosen) return Usage();
  std::string_view url = chosen->Url;
  if (argc == 5) {
    if (std::string_view(argv[3]) != "--url") return Usage();
    url = argv[4];
  }

  const base::Deadline deadline = base::NewDeadline(chosen->Deadline);
  const auto got = chosen->Fetch(deadline, url, argv[2]);
  base::ReleaseDeadline(deadline);
  if (!got.Ok()) {
    std::fprintf(stderr, "%s\n", got.Error->Text.c_str());
    return 1;
  }
  std::printf("buy %s\nsell %s\n", got.Value.BuyRate.c_str(), got.Value.SellRate.c_str());
  return 0;
}
