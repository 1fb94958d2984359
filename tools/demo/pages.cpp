#include "pages.h"

#include <cstdio>

namespace demo {

namespace {

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

const char* kHead =
    "<!DOCTYPE html>\n<html lang=\"pl\"><head><meta charset=\"utf-8\">"
    "<title>Kursy walut</title><style>body{font-family:sans-serif}</style></head>\n<body>\n";

}  // namespace

std::string TadekPage(const std::vector<CurrencyRate>& rates) {
  std::string p = kHead;
  p += "<header><h1>Kantor Tadek</h1><p>Stalowa Wola &middot; Rzesz&oacute;w</p></header>\n";
  p += "<p>Kursy za 100 jednostek waluty</p>\n<table class=\"kursy_walut main\">\n";
  p += "<thead><tr><th></th><th>Waluta</th><th>Nazwa</th><th>Kupno</th><th>Sprzeda&#380;</th>"
       "</tr></thead>\n<tbody>\n";
  for (const CurrencyRate& r : rates) {
    p += "<tr><td><img src=\"/flags/" + r.Code + ".png\" alt=\"\"></td><td>\n  " + r.Code +
         "\n</td><td>" + r.Name + "</td><td>" + Fixed(r.Buy * 100, 2) + "</td><td>" +
         Fixed(r.Sell * 100, 2) + "</td></tr>\n";
  }
  p += "</tbody>\n</table>\n<footer>Kursy orientacyjne.</footer>\n</body></html>\n";
  return p;
}

std::string KwadratPage(const std::vector<CurrencyRate>& rates) {
  std::string p = kHead;
  p += "<center><font size=\"5\"><b>Kantor Kwadrat</b></font></center>\n";
  p += "<table border=\"1\" cellpadding=\"2\" id=\"AutoNumber2\" width=\"400\">\n";
  p += "<tr><td>&nbsp;</td><td><b>Waluta</b></td><td><b>Kupno</b></td><td><b>Sprzeda&#380;</b>"
       "</td></tr>\n";
  for (const CurrencyRate& r : rates) {
    p += "<tr><td><img src=\"" + r.Code + ".gif\"></td><td><font size=\"2\"><b>1 " + r.Code +
         "</b></font></td><td><b>&nbsp;" + Fixed(r.Buy, 4) + "</b></td><td><b>" + Fixed(r.Sell, 4) +
         "&nbsp;</b></td></tr>\n";
  }
  p += "</table>\n</body></html>\n";
  return p;
}

std::string SupersamPage(const std::vector<CurrencyRate>& rates) {
  std::string p = kHead;
  p += "<div id=\"content\"><table class=\"mceItemTable cellPadding=4 width=90%\" border=\"1\">\n"
       "<tbody>\n<tr><td>Waluta</td><td>Jednostka</td><td>Kupno</td><td>Sprzeda&#380;</td></tr>\n";
  for (const CurrencyRate& r : rates) {
    p += "<tr><td><span style=\"FONT-SIZE: medium\">" + r.Code + "<br>\n(" + r.Name +
         ")</span></td><td>1</td><td> " + Fixed(r.Buy, 4) + " </td><td>" + Fixed(r.Sell, 4) +
         "</td></tr>\n";
  }
  p += "</tbody></table>\n<p>Zapraszamy!</p></div>\n</body></html>\n";
  return p;
}

}  // namespace demo
