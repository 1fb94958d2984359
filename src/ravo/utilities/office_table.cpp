#include "ravo/utilities/office_table.h"

#include "ravo/utilities/app_state.h"
#include "ravo/utilities/colors.h"

namespace ravo::utilities {

namespace {

using namespace std::chrono_literals;

// The default hosts are placeholders under the reserved .invalid domain: they can never reach
// somebody else's server. The HTTP client's own limit per exchange ends every fetch first,
// Kwadrat's with its 60 s deadline too.
constexpr OfficeFacts kRows[] = {
    {
        .Key = "tadek",
        .Label = "Kantor Tadek (Stalowa Wola / Rzeszów)",
        .Button = ClickTracker<&AppState::TadekButton>,
        .Look = {.Background = {0, 0, 0, 255}, .Outline = AppColors.Accent1},
        .HostSetting = "RAVO_TADEK_HOST",
        .DefaultHost = "kantor-tadek.invalid",
        .Scheme = "https",
        .Path = "",
        .Url = &OfficeUrls::TadekUrl,
        .Deadline = 10s,
        .QuotedPer100 = true,
        // One row per currency in the table's body: the code in cell 1, the rates in cells 3
        // and 4. Every row counts, and a later row with the same code wins.
        .Page =
            {
                .Formats = {"Error with fetching: %w", "Error with parsing: %w",
                            "%s not found, try diffrent symbol."},
                .RowSelector = "table.kursy_walut tbody tr",
                .TargetTrimmedUpperCased = false,
                .FirstRowIsHeading = false,
                .FirstMatchDecides = false,
                .Code = {1, ""},
                .Words = CodeWords::All,
                .CodeEndsBefore = '\0',
                .CodeUpperCased = false,
                .Buy = {3, ""},
                .Sell = {4, ""},
            },
    },
    {
        .Key = "kwadrat",
        .Label = "Kantor Kwadrat (Rzeszów)",
        .Button = ClickTracker<&AppState::KwadratButton>,
        .Look = {.Background = {5, 5, 5, 255}, .Outline = AppColors.Accent2},
        .HostSetting = "RAVO_KWADRAT_HOST",
        .DefaultHost = "kantor-kwadrat.invalid",
        .Scheme = "https",
        .Path = "/tabela.htm",
        .Url = &OfficeUrls::KwadratUrl,
        .Deadline = 60s,
        .QuotedPer100 = false,
        // A heading row, then one row per currency, everything that counts in bold: "1 EUR" in
        // cell 1, the rates in cells 2 and 3. The first row with the code decides.
        .Page =
            {
                .Formats = {"error fetching rates: %w", "error parsing HTML: %w",
                            "currency %s not found"},
                .RowSelector = "table#AutoNumber2 tbody tr",
                .TargetTrimmedUpperCased = true,
                .FirstRowIsHeading = true,
                .FirstMatchDecides = true,
                .Code = {1, "b"},
                .Words = CodeWords::Last,
                .CodeEndsBefore = '\0',
                .CodeUpperCased = true,
                .Buy = {2, "b"},
                .Sell = {3, "b"},
            },
    },
    {
        .Key = "supersam",
        .Label = "Kantor SuperSam (Rzeszów)",
        .Button = ClickTracker<&AppState::SupersamButton>,
        .Look = {.Background = {10, 10, 10, 255}, .Outline = AppColors.Accent3},
        .HostSetting = "RAVO_SUPERSAM_HOST",
        .DefaultHost = "kantor-supersam.invalid",
        .Scheme = "http",
        .Path = "/",
        .Url = &OfficeUrls::SupersamUrl,
        .Deadline = 10s,
        .QuotedPer100 = false,
        // A heading row, then one row per currency: "EUR (euro)" in a marked span of cell 0,
        // the rates in cells 2 and 3. The first row with the code decides.
        .Page =
            {
                .Formats = {"error fetching rates: %w", "error parsing HTML: %w",
                            "currency %s not found"},
                .RowSelector =
                    "table.mceItemTable:first-child[class*='cellPadding=4'][class*='width=90%'] tr",
                .TargetTrimmedUpperCased = true,
                .FirstRowIsHeading = true,
                .FirstMatchDecides = true,
                .Code = {0, "span[style='FONT-SIZE: medium']"},
                .Words = CodeWords::First,
                .CodeEndsBefore = '(',
                .CodeUpperCased = false,
                .Buy = {2, ""},
                .Sell = {3, ""},
            },
    },
};

}  // namespace

constinit const std::span<const OfficeFacts> kOffices(kRows);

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
