// The three readers with what the tests expect of each: their page, their failure texts and the
// EUR rates their sample page quotes.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "ravo/fetching_data/fetchers.h"
#include "ravo/utilities/offices.h"
#include "support/sample_pages.h"

namespace ravo::testing {

struct ReaderCase {
  const utilities::OfficeFacts& Office;  // its reader and the deadline the program gives it
  const char* Path;                      // where the test servers put its page
  const char* Page;
  const char* FetchPrefix;
  const char* ParsePrefix;
  const char* NotFoundEur;
  const char* Buy;
  const char* Sell;
};

inline const ReaderCase kReaders[] = {
    {utilities::kOffices[0], "/tadek", kTadekPage, "Error with fetching: ", "Error with parsing: ",
     "EUR not found, try diffrent symbol.", "428.40", "436.90"},
    {utilities::kOffices[1], "/tabela.htm", kKwadratPage, "error fetching rates: ",
     "error parsing HTML: ", "currency EUR not found", "4.2500", "4.3200"},
    {utilities::kOffices[2], "/", kSupersamPage, "error fetching rates: ", "error parsing HTML: ",
     "currency EUR not found", "4.2600", "4.3100"},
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
  return r.Office.Read(base::NewDeadline(r.Office.Deadline), url, "EUR");
}

inline std::string ErrorText(const base::Result<utilities::ExchangeRates>& r) {
  return r.Error ? r.Error->Text
                 : std::string("(no failure; rates ") + r.Value.BuyRate + " / " + r.Value.SellRate +
                       ")";
}

}  // namespace ravo::testing
