// The three readers with what the tests expect of each: their page, their failure texts and the
// EUR rates their sample page quotes.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "fetching/sample_pages.h"
#include "ravo/fetching_data/fetchers.h"

namespace ravo::testing {

using FetchFn = base::Result<utilities::ExchangeRates> (*)(const base::Deadline&, std::string_view,
                                                           std::string_view);

struct ReaderCase {
  const char* Name;
  FetchFn Fetch;
  const char* Path;  // where the test servers put its page
  const char* Page;
  const char* FetchPrefix;
  const char* ParsePrefix;
  const char* NotFoundEur;
  const char* Buy;
  const char* Sell;
  std::chrono::seconds Deadline;  // what the application gives this reader
};

inline const ReaderCase kReaders[] = {
    {"tadek", fetching_data::FetchRatesC1, "/tadek", kTadekPage,
     "Error with fetching: ", "Error with parsing: ", "EUR not found, try diffrent symbol.",
     "428.40", "436.90", std::chrono::seconds(10)},
    {"kwadrat", fetching_data::FetchRatesC2, "/tabela.htm", kKwadratPage,
     "error fetching rates: ", "error parsing HTML: ", "currency EUR not found", "4.2500", "4.3200",
     std::chrono::seconds(60)},
    {"supersam", fetching_data::FetchRatesC3, "/", kSupersamPage,
     "error fetching rates: ", "error parsing HTML: ", "currency EUR not found", "4.2600", "4.3100",
     std::chrono::seconds(10)},
};

inline const ReaderCase& Tadek() {
  return kReaders[0];
}
inline const ReaderCase& Kwadrat() {
  return kReaders[1];
}
inline const ReaderCase& Supersam() {
  return kReaders[2];
}

// Calls the reader for EUR with the deadline the application would give it.
inline base::Result<utilities::ExchangeRates> FetchEur(const ReaderCase& r,
                                                       const std::string& url) {
  return r.Fetch(base::NewDeadline(r.Deadline), url, "EUR");
}

inline std::string ErrorText(const base::Result<utilities::ExchangeRates>& r) {
  return r.Error ? r.Error->Text
                 : std::string("(no failure; rates ") + r.Value.BuyRate + " / " + r.Value.SellRate +
                       ")";
}

}  // namespace ravo::testing
