#include "rate_pages.h"

namespace ravo::bench {

namespace {

std::string Filler(int block) {
  std::string out =
      "<div class=\"news\"><h3>Aktualności " + std::to_string(block) +
      "</h3><p>Zapraszamy do kantoru od poniedziałku do piątku w godzinach 9&ndash;17, "
      "w soboty 9&ndash;13. <a href=\"/o-nas.html?id=" +
      std::to_string(block) +
      "\">Więcej</a> informacji o <b>kursach</b> walut i <i>przelewach</i>.</p>"
      "<ul><li><a href=\"/a\">Kursy</a></li><li><a href=\"/b\">Kontakt</a></li>"
      "<li><a href=\"/c\">Mapa</a></li></ul><!-- blok " +
      std::to_string(block) + " --></div>\n";
  return out;
}

// How each office writes its rate table: its start, a row in four pieces around the code, the
// buy and the sell rate, and its end.
struct TableShape {
  std::string_view Office;
  const char* Start;
  const char* Row[4];
  const char* End;
};

constexpr TableShape kShapes[] = {
    {"tadek",
     "<table class=\"kursy_walut main\"><tr><th></th><th>Kod</th><th>Nazwa</th><th>Kupno</th>"
     "<th>Sprzedaż</th></tr>",
     {"<tr><td><img src=\"f.png\"></td><td> ", " </td><td>waluta</td><td>", "</td><td>",
      "</td></tr>"},
     "</table>"},
    {"kwadrat",
     "<table "
     "id=\"AutoNumber2\"><tr><td>Waluta</td><td>Kod</td><td>Kupno</td><td>Sprzedaż</td></tr>",
     {"<tr><td><img src=\"f.gif\"></td><td><font><b>1 ", "</b></font></td><td><b>",
      "</b></td><td><b>", "</b></td></tr>"},
     "</table>"},
    {"supersam",
     "<div><table class=\"mceItemTable cellPadding=4 width=90%\"><tr><td>Waluta</td>"
     "<td>Jedn.</td><td>Kupno</td><td>Sprzedaż</td></tr>",
     {"<tr><td><span style=\"FONT-SIZE: medium\">", " (waluta)</span></td><td>1</td><td>",
      "</td><td>", "</td></tr>"},
     "</table></div>"},
};

std::string RateTable(std::string_view office, int rows) {
  static const char* const kCodes[] = {"USD", "EUR", "GBP", "CHF", "CZK", "NOK", "SEK", "DKK"};
  const TableShape* shape = &kShapes[0];
  for (const TableShape& s : kShapes)
    if (s.Office == office) shape = &s;
  std::string out = shape->Start;
  for (int i = 0; i < rows; ++i) {
    // The wanted code (GBP) comes last, so every walk visits every row.
    const std::string code = i == rows - 1 ? "GBP" : kCodes[i % 8] + std::to_string(i);
    const std::string buy = std::to_string(400 + i) + ".10";
    const std::string sell = std::to_string(410 + i) + ".90";
    // Appended piece by piece: the generator runs once, but stays free of needless temporaries.
    const char* const* pieces = shape->Row;
    out.append(pieces[0]).append(code).append(pieces[1]).append(buy).append(pieces[2]);
    out.append(sell).append(pieces[3]);
  }
  out += shape->End;
  return out;
}

}  // namespace

std::string MakeRatePage(std::string_view office, size_t bytes, int rows) {
  std::string page =
      "<!DOCTYPE html><html lang=\"pl\"><head><meta charset=\"utf-8\"><title>Kantor</title>"
      "<style>body{font-family:sans-serif}.news{margin:1em}</style>"
      "<script>var rates = {loaded: true}; function show(x) { return x < 3 && x > 1; }</script>"
      "</head><body><div id=\"menu\"><a href=\"/\">Start</a> | <a href=\"/kursy\">Kursy</a></div>";
  int block = 0;
  while (page.size() < bytes / 2) page += Filler(block++);
  page += RateTable(office, rows);
  while (page.size() < bytes) page += Filler(block++);
  page += "</body></html>";
  return page;
}

}  // namespace ravo::bench
