// Every office's reader, from the office table, with what the tests expect of it: where the test
// servers put its page, its sample page, its failure texts and the EUR rates that the sample
// page quotes.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ravo/fetching_data/fetchers.h"
#include "ravo/utilities/office_table.h"
#include "support/sample_pages.h"

namespace ravo::testing {

// A reader, as the program calls it.
using Reader = std::function<base::Result<utilities::ExchangeRates>(
    const base::Deadline& deadline, std::string_view url, std::string_view currency)>;

struct ReaderCase {
  const utilities::OfficeFacts& Office;  // the deadline the program gives it, and its key
  Reader Read;
  std::string Path;  // where the test servers put its page: its own path under its key
  std::string Page;  // SamplePage
  std::string FetchPrefix;
  std::string ParsePrefix;
  std::string NotFoundEur;
  std::string Buy;  // the EUR rates of its page, as the office quotes them
  std::string Sell;
};

// The office's failure text up to its placeholder.
inline std::string BeforePlaceholder(std::string_view format) {
  return std::string(format.substr(0, format.find('%')));
}

inline std::vector<ReaderCase> MakeReaders() {
  std::vector<ReaderCase> readers;
  for (const utilities::OfficeFacts& office : utilities::kOffices) {
    const pages::Rate eur[] = {{"EUR", "euro", kSampleEurBuy, kSampleEurSell}};
    const pages::RateRow quoted = pages::QuotedRows(office, eur).front();
    const std::string_view format = office.Page.Formats.NotFound;
    const size_t at = format.find("%s");
    const std::string notFound =
        std::string(format.substr(0, at)) + "EUR" + std::string(format.substr(at + 2));
    readers.push_back({
        office,
        [&office](const base::Deadline& deadline, std::string_view url, std::string_view currency) {
          return fetching_data::FetchRates(office.Page, deadline, url, currency);
        },
        std::string("/").append(office.Key).append(office.Path),
        SamplePage(office),
        BeforePlaceholder(office.Page.Formats.Fetch),
        BeforePlaceholder(office.Page.Formats.Parse),
        notFound,
        quoted.Buy,
        quoted.Sell,
    });
  }
  return readers;
}

inline const std::vector<ReaderCase> kReaders = MakeReaders();

// The reader of the office with this key, for a test that needs what that office has (its
// scheme, its deadline, its quotation).
inline const ReaderCase& ReaderOf(std::string_view key) {
  for (const ReaderCase& r : kReaders)
    if (r.Office.Key == key) return r;
  std::abort();
}
inline const ReaderCase& Tadek() {
  return ReaderOf("tadek");
}
inline const ReaderCase& Kwadrat() {
  return ReaderOf("kwadrat");
}
inline const ReaderCase& Supersam() {
  return ReaderOf("supersam");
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
