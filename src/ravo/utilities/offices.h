// The offices' addresses: each office's rate page is fixed (office_table.h) but for its host,
// which is a setting with a built-in placeholder default: RAVO_TADEK_HOST, RAVO_KWADRAT_HOST and
// RAVO_SUPERSAM_HOST (a host name or address with an optional port), read from the environment,
// then from the settings file (settings_file.h). The addresses are built once, and the same
// texts serve the fetch tasks and the rate panel.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "ravo/utilities/office_table.h"

namespace ravo::utilities {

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
