// The three exchange offices, in one table that the program, ravo-rates and the tests share:
// each office's key, button, host setting, address recipe, task deadline and page reader.
//
// An office's rate-page address is fixed but for its host, which is a setting with a built-in
// placeholder default: RAVO_TADEK_HOST, RAVO_KWADRAT_HOST and RAVO_SUPERSAM_HOST (a host name
// or address with an optional port), read from the environment, then from the settings file
// (settings_file.h). The addresses are built once, and the same texts serve the fetch tasks and
// the rate panel.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "base/deadline.h"
#include "base/failure.h"
#include "ravo/utilities/app_state.h"
#include "ravo/utilities/records.h"

namespace ravo::utilities {

// The offices' rate-page addresses, built from the table and the host settings.
struct OfficeUrls {
  std::string TadekUrl;     // https://HOST
  std::string KwadratUrl;   // https://HOST/tabela.htm
  std::string SupersamUrl;  // http://HOST/
};

// A page reader: one GET of `url` bound to the deadline, the page's rates for `currency`.
using Reader = base::Result<ExchangeRates> (*)(const base::Deadline& deadline, std::string_view url,
                                               std::string_view currency);

struct OfficeFacts {
  std::string_view Key;                   // what SelectedCantor holds while it is selected
  std::string_view Label;                 // its button's text, the same in every language
  toolkit::ClickState AppState::*Button;  // its button's click tracker
  std::string_view HostSetting;           // the environment setting that names its web host
  std::string_view DefaultHost;           // without the setting: a name that never resolves
  std::string_view Scheme;                // "https" or "http"
  std::string_view Path;                  // after the host
  std::string OfficeUrls::*Url;           // where its address is kept
  std::chrono::seconds Deadline;          // its fetch task's deadline
  Reader Read;                            // its page reader
  bool QuotedPer100;                      // its rates are for 100 units, not for one
};

// Tadek, Kwadrat and SuperSam: the order of the office rows and of the click polling.
extern const std::array<OfficeFacts, 3> kOffices;

// The office with this key (byte for byte), or none.
const OfficeFacts* OfficeByKey(std::string_view key);

// True for "name", "name:port", "1.2.3.4[:port]" and "[v6]:port" style hosts.
bool ValidHostPort(std::string_view host);

// The failure text for a host setting whose value is no valid host[:port].
std::string BadHostText(std::string_view setting, std::string_view host);

// Builds the addresses from the settings that `lookup` returns (empty or null: the default).
// Fails, naming the setting, when a host is not a valid host[:port].
base::Result<OfficeUrls> BuildOfficeUrls(const std::function<const char*(const char*)>& lookup);

// Builds the addresses from the environment that `environment` reads and from the settings file
// that it points to (SettingsFilePath). For each setting a value in the environment (not empty)
// wins over the file's. Fails, naming the setting, or the file and the line, when a value is
// bad, and naming the file when it cannot be read or is bad as a whole; a missing file is none.
base::Result<OfficeUrls> LoadOfficeSettings(
    const std::function<const char*(const char*)>& environment);

// The addresses from the process's environment and settings file, built once on first use and
// fixed from then on, or the failure that names a bad setting. Both programs check it at start,
// the window before it opens.
const base::Result<OfficeUrls>& OfficeSettings();

// The addresses of OfficeSettings(); empty when a setting was invalid (the start stops then).
const OfficeUrls& Offices();

}  // namespace ravo::utilities
