// Small rate pages in each office's layout, each quoting EUR, for tests that exercise the
// transport and need a page that reads successfully.
#pragma once

namespace ravo::testing {

inline constexpr const char* kTadekPage =
    "<html><body><table class=\"kursy_walut main\"><tbody>"
    "<tr><td><img src=\"us.png\"></td><td>USD</td><td>dolar</td><td>398.50</td><td>406.10</td></tr>"
    "<tr><td><img src=\"eu.png\"></td><td> "
    "EUR\n</td><td>euro</td><td>428.40</td><td>436.90</td></tr>"
    "</tbody></table></body></html>";

inline constexpr const char* kKwadratPage =
    "<html><body><table id=\"AutoNumber2\">"
    "<tr><td></td><td>Waluta</td><td>Kupno</td><td>Sprzedaz</td></tr>"
    "<tr><td></td><td><b>1 USD</b></td><td><b>3.9500</b></td><td><b>4.0500</b></td></tr>"
    "<tr><td></td><td><b>1 eur</b></td><td><b>4.2500</b></td><td><b>4.3200</b></td></tr>"
    "</table></body></html>";

inline constexpr const char* kSupersamPage =
    "<html><body><div><table class=\"mceItemTable cellPadding=4 width=90%\">"
    "<tr><td>Waluta</td><td></td><td>Kupno</td><td>Sprzedaz</td></tr>"
    "<tr><td><span style=\"FONT-SIZE: medium\">EUR (euro)</span></td><td>1</td>"
    "<td>4.2600</td><td>4.3100</td></tr>"
    "</table></div></body></html>";

}  // namespace ravo::testing
