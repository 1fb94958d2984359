// The offices' addresses: each office's rate page is fixed (office_table.h) but for its host,
// which is a setting with a built-in placeholder default, the office's HostSetting (a host name
// or address with an optional port), read from the environment, then from the settings file
// (settings_file.h). Beside them RAVO_CA_FILE, read the same way, names a file of extra
// certificate authorities (ca_file.h). The settings are read once, and the same texts serve the
// fetch tasks and the rate panel.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "ravo/utilities/office_table.h"

namespace ravo::utilities {

// True for "name", "name:port", "1.2.3.4[:port]" and "[v6]:port" style hosts.
bool ValidHostPort(std::string_view host);

// The failure text for a host setting whose value is no valid host[:port]; the value shown
// redacted, cut and escaped. A value with letters beyond ASCII (an international name) is told
// how to write it: in its ASCII form, punycode.
std::string BadHostText(std::string_view setting, std::string_view host);

// The failure text when `value` cannot be the value of the setting `name`, which names the
// setting and shows the value (cut, escaped, a password hidden); none when the value is good:
// a host[:port] for a host setting, a usable file for RAVO_CA_FILE (CaFileProblem).
std::optional<std::string> BadSettingText(std::string_view name, std::string_view value);

// The host settings' names for a text, in the office table's order: "A, B and C".
std::string HostSettingNames();

// Builds the addresses from the settings that `lookup` returns (empty or null: the default).
// Fails, naming the setting, when a host is not a valid host[:port].
base::Result<OfficeUrls> BuildOfficeUrls(const std::function<const char*(const char*)>& lookup);

// The currencies that ravo-rates' recording timer keeps (`ravo-rates record`): codes with
// commas between them, such as EUR,USD; unset, every currency of the table.
inline constexpr std::string_view kRecordSetting = "RAVO_RECORD_CURRENCIES";

// Everything the settings set.
struct ProgramSettings {
  OfficeUrls Urls;
  std::string CaFile;            // RAVO_CA_FILE's file; empty when it is not set
  std::string CaBundle;          // its bytes, read once when the settings were read, and checked
  std::string RecordCurrencies;  // RAVO_RECORD_CURRENCIES; empty when it is not set
};

// Reads the settings from the environment that `environment` reads and from the settings file
// that it points to (SettingsFilePath). For each setting a value in the environment (not empty)
// wins over the file's. Fails, naming the setting, or the file and the line, when a value is
// bad, and naming the file when it cannot be read or is bad as a whole; a missing file is none.
base::Result<ProgramSettings> LoadSettings(
    const std::function<const char*(const char*)>& environment);

// The settings from the process's environment and settings file, read once on first use and
// fixed from then on, or the failure that names a bad setting. Both programs check it at start,
// the window before it opens.
const base::Result<ProgramSettings>& Settings();

// The addresses of Settings(), or its failure.
const base::Result<OfficeUrls>& OfficeSettings();

// The addresses of OfficeSettings(); empty when a setting was invalid (the start stops then).
const OfficeUrls& Offices();

// The outcome of a read from `url` when it is an office's built-in placeholder address: no
// host is set for it. The failure is the office's fetch failure, whose cause says so and how to
// set one: the setting, in the settings file (where `environment` puts it) or the environment.
// None for any other address.
std::optional<base::Failure> NoHostFailure(
    std::string_view url, const std::function<const char*(const char*)>& environment);
// The same with the process's environment.
std::optional<base::Failure> NoHostFailure(std::string_view url);

}  // namespace ravo::utilities
