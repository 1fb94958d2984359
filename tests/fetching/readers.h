// The three readers with what the tests expect of each: their page, their failure texts and the
// EUR rates their sample page quotes.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "ravo/fetching_data/fetchers.h"
#include "ravo/utilities/office_table.h"
#include "support/sample_pages.h"

namespace ravo::testing {

// A reader, as the program names it.
using Reader = base::Result<utilities::ExchangeRates> (*)(const base::Deadline& deadline,
                                                          std::string_view url,
                                                          std::string_view currency);

struct ReaderCase {
  const utilities::OfficeFacts& Office;  // the deadline the program gives it, and its key
  Reader Read;
  const char* Path;  // where the test servers put its page
  const std::string& Page;
  const char* FetchPrefix;
  const char* ParsePrefix;
  const char* NotFoundEur;
  const char* Buy;
  const char* Sell;
};

inline const ReaderCase kReaders[] = {
    {*utilities::OfficeByKey("tadek"), fetching_data::FetchRatesC1, "/tadek", kTadekPage,
     "Error with fetching: ", "Error with parsing: ", "EUR not found, try diffrent symbol.",
     "428.40", "436.90"},
    {*utilities::OfficeByKey("kwadrat"), fetching_data::FetchRatesC2, "/tabela.htm", kKwadratPage,
     "error fetching rates: ", "error parsing HTML: ", "currency EUR not found", "4.2500",
     "4.3200"},
    {*utilities::OfficeByKey("supersam"), fetching_data::FetchRatesC3, "/", kSupersamPage,
     "error fetching rates: ", "error parsing HTML: ", "currency EUR not found", "4.2600",
     "4.3100"},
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
  return r.Read(base::NewDeadline(r.Office.Deadline), url, "EUR");
}

inline std::string ErrorText(const base::Result<utilities::ExchangeRates>& r) {
  return r.Error ? r.Error->Text
                 : std::string("(no failure; rates ") + r.Value.BuyRate + " / " + r.Value.SellRate +
                       ")";
}

}  // namespace ravo::testing
