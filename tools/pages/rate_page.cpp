#include "rate_page.h"

#include <cstdio>
#include <utility>

namespace ravo::pages {

namespace {

using utilities::PageLayout;

// The table of a "kursy_walut" page: a heading in its own thead, then a row per currency in the
// body, the code alone in cell 1 between line breaks, the rates in cells 3 and 4.
void KursyWalutTable(std::string& out, std::span<const RateRow> rows) {
  out +=
      "<table class=\"kursy_walut main\">\n<thead><tr><th></th><th>Waluta</th><th>Nazwa</th>"
      "<th>Kupno</th><th>Sprzeda&#380;</th></tr></thead>\n<tbody>\n";
  for (const RateRow& r : rows) {
    out.append("<tr><td><img src=\"/flags/").append(r.Code).append(".png\" alt=\"\"></td><td>\n  ");
    out.append(r.Code).append("\n</td><td>").append(r.Name).append("</td><td>").append(r.Buy);
    out.append("</td><td>").append(r.Sell).append("</td></tr>\n");
  }
  out += "</tbody>\n</table>\n";
}

// The table "AutoNumber2": a heading row, then a row per currency, everything that counts in
// bold: "1 EUR" in cell 1, the rates in cells 2 and 3 between no-break spaces.
void AutoNumberTable(std::string& out, std::span<const RateRow> rows) {
  out +=
      "<table border=\"1\" cellpadding=\"2\" id=\"AutoNumber2\" width=\"400\">\n"
      "<tr><td>&nbsp;</td><td><b>Waluta</b></td><td><b>Kupno</b></td>"
      "<td><b>Sprzeda&#380;</b></td></tr>\n";
  for (const RateRow& r : rows) {
    out.append("<tr><td><img src=\"")
        .append(r.Code)
        .append(".gif\"></td><td><font size=\"2\"><b>1 ");
    out.append(r.Code).append("</b></font></td><td><b>&nbsp;").append(r.Buy);
    out.append("</b></td><td><b>").append(r.Sell).append("&nbsp;</b></td></tr>\n");
  }
  out += "</table>\n";
}

// A TinyMCE table: a heading row, then a row per currency, "EUR" and its name in brackets in
// the marked span of cell 0, the unit in cell 1, the rates in cells 2 and 3.
void MceTable(std::string& out, std::span<const RateRow> rows) {
  out +=
      "<div id=\"content\"><table class=\"mceItemTable cellPadding=4 width=90%\" border=\"1\">\n"
      "<tbody>\n<tr><td>Waluta</td><td>Jednostka</td><td>Kupno</td><td>Sprzeda&#380;</td>"
      "</tr>\n";
  for (const RateRow& r : rows) {
    out.append("<tr><td><span style=\"FONT-SIZE: medium\">").append(r.Code).append("<br>\n(");
    out.append(r.Name).append(")</span></td><td>1</td><td> ").append(r.Buy).append(" </td><td>");
    out.append(r.Sell).append("</td></tr>\n");
  }
  out += "</tbody></table></div>\n";
}

struct LayoutWriter {
  const PageLayout* Layout;
  void (*Table)(std::string& out, std::span<const RateRow> rows);
};

constexpr LayoutWriter kWriters[] = {
    {&utilities::layouts::kKursyWalut, KursyWalutTable},
    {&utilities::layouts::kAutoNumber, AutoNumberTable},
    {&utilities::layouts::kMceTable, MceTable},
};

const LayoutWriter* WriterOf(const PageLayout& layout) {
  for (const LayoutWriter& w : kWriters)
    if (w.Layout == &layout) return &w;
  return nullptr;
}

// A block of news with links and inline markup, as office pages carry around their rates.
void NewsBlock(std::string& out, int block) {
  const std::string n = std::to_string(block);
  out += "<div class=\"news\"><h3>Aktualności " + n +
         "</h3><p>Zapraszamy do kantoru od poniedziałku do piątku w godzinach 9&ndash;17, "
         "w soboty 9&ndash;13. <a href=\"/o-nas.html?id=" +
         n +
         "\">Więcej</a> informacji o <b>kursach</b> walut i <i>przelewach</i>.</p>"
         "<ul><li><a href=\"/a\">Kursy</a></li><li><a href=\"/b\">Kontakt</a></li>"
         "<li><a href=\"/c\">Mapa</a></li></ul><!-- blok " +
         n + " --></div>\n";
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace

PageDress BarePage() {
  PageDress dress;
  dress.Bare = true;
  return dress;
}

PageDress TitledPage(std::string title) {
  PageDress dress;
  dress.Title = std::move(title);
  return dress;
}

PageDress PageOfAtLeast(size_t bytes) {
  PageDress dress;
  dress.AtLeastBytes = bytes;
  return dress;
}

bool WritesLayout(const PageLayout& layout) {
  return WriterOf(layout) != nullptr;
}

std::string RatePage(const PageLayout& layout, std::span<const RateRow> rows,
                     const PageDress& dress) {
  const LayoutWriter* writer = WriterOf(layout);
  if (writer == nullptr) return {};
  std::string page;
  if (dress.Bare) {
    page = "<html><body>\n";
    writer->Table(page, rows);
    page += "</body></html>\n";
    return page;
  }
  page.reserve(dress.AtLeastBytes + 1024);
  page =
      "<!DOCTYPE html>\n<html lang=\"pl\"><head><meta charset=\"utf-8\"><title>Kursy walut</title>"
      "<style>body{font-family:sans-serif}.news{margin:1em}</style>"
      "<script>var rates = {loaded: true}; function show(x) { return x < 3 && x > 1; }</script>"
      "</head>\n<body>\n<div id=\"menu\"><a href=\"/\">Start</a> | <a href=\"/kursy\">Kursy</a>"
      "</div>\n";
  if (!dress.Title.empty()) page += "<header><h1>" + dress.Title + "</h1></header>\n";
  int block = 0;
  while (page.size() < dress.AtLeastBytes / 2) NewsBlock(page, block++);
  page += "<p>Kursy walut w złotych</p>\n";
  writer->Table(page, rows);
  while (page.size() < dress.AtLeastBytes) NewsBlock(page, block++);
  page += "<footer>Kursy orientacyjne.</footer>\n</body></html>\n";
  return page;
}

std::vector<RateRow> QuotedRows(const utilities::OfficeFacts& office, std::span<const Rate> rates) {
  std::vector<RateRow> rows;
  rows.reserve(rates.size());
  for (const Rate& r : rates)
    if (office.QuotedPer100)
      rows.push_back({r.Code, r.Name, Fixed(r.Buy * 100, 2), Fixed(r.Sell * 100, 2)});
    else
      rows.push_back({r.Code, r.Name, Fixed(r.Buy, 4), Fixed(r.Sell, 4)});
  return rows;
}

std::string OfficePage(const utilities::OfficeFacts& office, std::span<const Rate> rates,
                       const PageDress& dress) {
  if (office.Page.Layout == nullptr) return {};
  return RatePage(*office.Page.Layout, QuotedRows(office, rates), dress);
}

}  // namespace ravo::pages
