// The exchange offices: one row each, holding what the page readers, ravo-rates and the tests
// know of an office: its key, where its rate page is, how long a fetch may take, how it quotes,
// the failure texts of its reader and the layout by which its page is read.
//
// Plain data with no screen in it, below both the screen and the page readers: the readers
// compile against it without the toolkit. What the screen shows of an office (its button's
// text, colours and click tracker) is a table of the screen's own (office_buttons.h), joined to
// this one by the key.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "ravo/utilities/page_layouts.h"

namespace ravo::utilities {

// The offices' rate-page addresses, built from the table and the host settings (offices.h).
struct OfficeUrls {
  std::string TadekUrl;     // https://HOST
  std::string KwadratUrl;   // https://HOST/tabela.htm
  std::string SupersamUrl;  // http://HOST/
};

// An office's failure texts. `Fetch` and `Parse` wrap a cause ("%w"); `NotFound` names the
// currency as the caller passed it ("%s").
struct ReaderFormats {
  std::string_view Fetch;
  std::string_view Parse;
  std::string_view NotFound;
};

// How an office's page is read: by the layout of its shape, failing with the office's texts.
struct PageRules {
  ReaderFormats Formats;
  const PageLayout* Layout = nullptr;
};

struct OfficeFacts {
  std::string_view Key;           // what SelectedCantor holds while it is selected
  std::string_view HostSetting;   // the setting that names its web host
  std::string_view DefaultHost;   // without the setting: a name that never resolves
  std::string_view Scheme;        // "https" or "http"
  std::string_view Path;          // after the host
  std::string OfficeUrls::*Url;   // where its address is kept
  std::chrono::seconds Deadline;  // its fetch's deadline
  bool QuotedPer100;              // its rates are for 100 units, not for one
  PageRules Page;
};

// The offices, one row each: their order is that of the office rows, of the click polling and of
// the settings.
extern const std::span<const OfficeFacts> kOffices;

// The office with this key (byte for byte), or none.
const OfficeFacts* OfficeByKey(std::string_view key);

// The office whose address in `urls` is `url`, compared byte for byte; none for any other text.
const OfficeFacts* OfficeByUrl(const OfficeUrls& urls, std::string_view url);

}  // namespace ravo::utilities
