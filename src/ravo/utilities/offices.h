// The three offices' rate-page addresses. Scheme and path are fixed; the hosts are settings
// with built-in defaults that RAVO_TADEK_HOST, RAVO_KWADRAT_HOST and RAVO_SUPERSAM_HOST
// override. The same texts serve the fetch tasks and the rate panel.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/failure.h"

namespace ravo::utilities {

struct OfficeUrls {
  std::string TadekUrl;     // https://HOST
  std::string KwadratUrl;   // https://HOST/tabela.htm
  std::string SupersamUrl;  // http://HOST/
};

// True for "name", "name:port", "1.2.3.4[:port]" and "[v6]:port" style hosts.
bool ValidHostPort(std::string_view host);

// Builds the addresses from the settings that `lookup` returns (empty or null: the default).
// Fails, naming the setting, when a host is not a valid host[:port].
base::Result<OfficeUrls> BuildOfficeUrls(const std::function<const char*(const char*)>& lookup);

// The addresses from the environment, built once on first use and fixed from then on, or the
// failure that names a bad setting. The program checks it at start, before the window.
const base::Result<OfficeUrls>& OfficeSettings();

// The addresses of OfficeSettings(); empty when a setting was invalid (the start stops then).
const OfficeUrls& Offices();

}  // namespace ravo::utilities
