/*
 * Holds the fixed facts of each exchange office and finds an office by its key or by its page
 * address. Hosts can come from settings, so a row does not hold a finished address: it names the
 * member of OfficeUrls where that address is kept, and the lookup by address reads it through
 * there.
 */
#include "ravo/utilities/office_table.h"

namespace ravo::utilities {

namespace {

using namespace std::chrono_literals;

// The default hosts are placeholders under the reserved .invalid domain: they can never reach
// somebody else's server. The HTTP client's own limit per exchange ends every fetch first,
// Kwadrat's with its 60 s deadline too.
constexpr OfficeFacts kRows[] = {
    {
        .Key = "tadek",
        .HostSetting = "RAVO_TADEK_HOST",
        .DefaultHost = "kantor-tadek.invalid",
        .Scheme = "https",
        .Path = "",
        .Url = &OfficeUrls::TadekUrl,
        .Deadline = 10s,
        .QuotedPer100 = true,
        .Page = {.Formats = {"Error with fetching: %w", "Error with parsing: %w",
                             "%s not found, try diffrent symbol."},
                 .Layout = &layouts::kKursyWalut},
    },
    {
        .Key = "kwadrat",
        .HostSetting = "RAVO_KWADRAT_HOST",
        .DefaultHost = "kantor-kwadrat.invalid",
        .Scheme = "https",
        .Path = "/tabela.htm",
        .Url = &OfficeUrls::KwadratUrl,
        .Deadline = 60s,
        .QuotedPer100 = false,
        .Page = {.Formats = {"error fetching rates: %w", "error parsing HTML: %w",
                             "currency %s not found"},
                 .Layout = &layouts::kAutoNumber},
    },
    {
        .Key = "supersam",
        .HostSetting = "RAVO_SUPERSAM_HOST",
        .DefaultHost = "kantor-supersam.invalid",
        .Scheme = "http",
        .Path = "/",
        .Url = &OfficeUrls::SupersamUrl,
        .Deadline = 10s,
        .QuotedPer100 = false,
        .Page = {.Formats = {"error fetching rates: %w", "error parsing HTML: %w",
                             "currency %s not found"},
                 .Layout = &layouts::kMceTable},
    },
};

}  // namespace

constinit const std::span<const OfficeFacts> kOffices(kRows);

// The result points into the static table and needs no release.
const OfficeFacts* OfficeByKey(std::string_view key) {
  for (const OfficeFacts& o : kOffices)
    if (o.Key == key) return &o;
  return nullptr;
}

const OfficeFacts* OfficeByUrl(const OfficeUrls& urls, std::string_view url) {
  for (const OfficeFacts& o : kOffices)
    if (urls.*o.Url == url) return &o;
  return nullptr;
}

}  // namespace ravo::utilities
