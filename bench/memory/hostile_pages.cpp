#include "hostile_pages.h"

#include "rate_pages.h"

namespace ravo::bench {

namespace {

constexpr std::string_view kClosing = "</body></html>";

// The office's page with a one-row table, without its closing tags, so that filler lands in the
// body as it would in a page that goes on.
std::string OpenSmallPage(std::string_view office) {
  std::string page = MakeRatePage(office, 0, 1);
  if (page.size() >= kClosing.size() &&
      std::string_view(page).substr(page.size() - kClosing.size()) == kClosing)
    page.resize(page.size() - kClosing.size());
  return page;
}

// The office's table from its start to its first row's code, and a letter: a unit that, repeated,
// nests each table in the code cell of the one before.
std::string NestedTableUnit(std::string_view office) {
  const std::string page = MakeRatePage(office, 0, 1);
  const size_t code = page.find(kHostileCurrency);
  const size_t table = page.rfind("<table", code);
  if (code == std::string::npos || table == std::string::npos) return "<table><tr><td>x";
  return page.substr(table, code - table) + "x";
}

// The office's page with a table of as many rows as fit in `bytes`.
std::string LongTablePage(std::string_view office, size_t bytes) {
  const size_t one = MakeRatePage(office, 0, 1).size();
  if (bytes <= one) return MakeRatePage(office, 0, 1);
  // Rows grow with their numbers' digits: estimate, then shrink until the page fits.
  const size_t perRow = (MakeRatePage(office, 0, 1001).size() - one) / 1000;
  int rows = static_cast<int>(1 + (bytes - one) / perRow);
  std::string page = MakeRatePage(office, 0, rows);
  while (page.size() > bytes && rows > 1) {
    const size_t over = page.size() - bytes;
    rows -= static_cast<int>(over / (perRow + 1) + 1);
    if (rows < 1) rows = 1;
    page = MakeRatePage(office, 0, rows);
  }
  return page;
}

std::string_view UnitOf(std::string_view shape) {
  if (shape == "p-x") return "<p>x";
  if (shape == "attributes") return "<b a b c d e f g h i j k l m n o p q r s t u v w x y z>";
  if (shape == "comments") return "<!---->";
  if (shape == "bogus-comments") return "<!>";
  if (shape == "nested-tables") return "<table><tr><td>";
  if (shape == "deep-svg") return "<g>";
  if (shape == "controls") return "\x01";
  if (shape == "text") return "x";
  return "";
}

}  // namespace

const std::vector<std::string_view>& HostileShapes() {
  static const std::vector<std::string_view> kShapes = {
      "p-x",      "attributes", "comments", "bogus-comments", "nested-tables",
      "deep-svg", "controls",   "text",     "rate-rows",      "nested-rate-tables"};
  return kShapes;
}

std::string HostilePage(std::string_view office, std::string_view shape, size_t bytes) {
  if (shape == "rate-rows") return LongTablePage(office, bytes);
  std::string page = OpenSmallPage(office);
  std::string unit;
  if (shape == "nested-rate-tables") {
    unit = NestedTableUnit(office);
  } else {
    unit = UnitOf(shape);
    if (shape == "deep-svg") page += "<svg>";
  }
  if (unit.empty()) return MakeRatePage(office, 0, 1);
  if (bytes > page.size()) {
    const size_t n = (bytes - page.size()) / unit.size();
    page.reserve(page.size() + n * unit.size());
    for (size_t i = 0; i < n; ++i) page += unit;
  }
  return page;
}

}  // namespace ravo::bench
