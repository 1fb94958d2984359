#include "ravo/fetching_data/pages.h"

#include <string>
#include <vector>

#include "base/clock.h"
#include "html/document.h"
#include "html/selector.h"
#include "html/text.h"
#include "html/tree.h"

namespace ravo::fetching_data {

namespace {

constexpr ReaderFormats kTadekFormats{"Error with fetching: %w", "Error with parsing: %w",
                                      "%s not found, try diffrent symbol."};
constexpr ReaderFormats kKwadratFormats{"error fetching rates: %w", "error parsing HTML: %w",
                                        "currency %s not found"};
constexpr ReaderFormats kSupersamFormats{"error fetching rates: %w", "error parsing HTML: %w",
                                         "currency %s not found"};

// Compiled once, on first use, and read-only afterwards, so readers on several threads share
// them. Never destroyed: the process may exit while a fetch task is still walking a page. The
// texts are the program's own constants, which the tests compile.
const html::Selector& Compiled(std::string_view text) {
  return *new html::Selector(html::CompileSelector(text).Value);
}

const html::Selector& RowSelector(Office office) {
  static const html::Selector& tadek = Compiled("table.kursy_walut tbody tr");
  static const html::Selector& kwadrat = Compiled("table#AutoNumber2 tbody tr");
  static const html::Selector& supersam =
      Compiled("table.mceItemTable:first-child[class*='cellPadding=4'][class*='width=90%'] tr");
  switch (office) {
    case Office::Tadek:
      return tadek;
    case Office::Kwadrat:
      return kwadrat;
    case Office::Supersam:
      break;
  }
  return supersam;
}

const html::Selector& BoldSelector() {
  static const html::Selector& bold = Compiled("b");
  return bold;
}

const html::Selector& SymbolSpanSelector() {
  static const html::Selector& span = Compiled("span[style='FONT-SIZE: medium']");
  return span;
}

std::string TrimmedText(html::Element cell) {
  return std::string(html::Trim(html::TextOf(cell)));
}

// The text of the bold elements inside a cell (none when the cell is missing), trimmed.
std::string BoldText(html::Element cell) {
  const std::string text = html::Text(html::Query(cell, BoldSelector()));
  return std::string(html::Trim(text));
}

struct Walk {
  std::string Buy;
  std::string Sell;
  bool TimeUp = false;
};

// Cell k of a row's first cells, or null.
html::Element CellOf(const std::vector<html::Element>& cells, size_t k) {
  return k < cells.size() ? cells[k] : nullptr;
}

// Every row, the last match winning; the currency is compared as passed.
Walk WalkTadek(const std::vector<html::Element>& rows, std::string_view target,
               base::Clock::time_point deadline) {
  Walk walk;
  for (html::Element row : rows) {
    if (base::Clock::now() >= deadline) {
      return {{}, {}, true};
    }
    const std::vector<html::Element> cells = html::Cells(row, 5);
    if (TrimmedText(CellOf(cells, 1)) != target) {
      continue;
    }
    walk.Buy = TrimmedText(CellOf(cells, 3));
    walk.Sell = TrimmedText(CellOf(cells, 4));
  }
  return walk;
}

// The symbol of a row: the last word of the bold text of cell 1, upper-cased.
std::string KwadratSymbol(html::Element cell) {
  const std::string text = BoldText(cell);
  const std::vector<std::string_view> words = html::Words(text);
  return words.empty() ? std::string() : html::ToUpper(words.back());
}

// The symbol of a row: the first word of the marked span text of cell 0, cut at "(".
std::string SupersamSymbol(html::Element cell) {
  std::string text(html::Trim(html::Text(html::Query(cell, SymbolSpanSelector()))));
  for (char& c : text) {
    if (c == '\n') {
      c = ' ';
    }
  }
  std::string joined;
  for (std::string_view word : html::Words(text)) {
    if (!joined.empty()) {
      joined.push_back(' ');
    }
    joined.append(word);
  }
  std::string_view cut(joined);
  cut = html::Trim(cut.substr(0, cut.find('(')));
  return std::string(cut.substr(0, cut.find(' ')));
}

// Rows after the first one until the first whose symbol equals the target.
Walk WalkFirstMatch(Office office, const std::vector<html::Element>& rows, std::string_view target,
                    base::Clock::time_point deadline) {
  Walk walk;
  for (size_t i = 1; i < rows.size(); ++i) {
    if (base::Clock::now() >= deadline) {
      return {{}, {}, true};
    }
    const std::vector<html::Element> cells = html::Cells(rows[i], 4);
    if (office == Office::Kwadrat) {
      if (KwadratSymbol(CellOf(cells, 1)) != target) {
        continue;
      }
      walk.Buy = BoldText(CellOf(cells, 2));
      walk.Sell = BoldText(CellOf(cells, 3));
    } else {
      if (SupersamSymbol(CellOf(cells, 0)) != target) {
        continue;
      }
      walk.Buy = TrimmedText(CellOf(cells, 2));
      walk.Sell = TrimmedText(CellOf(cells, 3));
    }
    break;
  }
  return walk;
}

base::Failure NotFound(Office office, std::string_view currency) {
  const std::string_view format = FormatsOf(office).NotFound;
  std::string text(format);
  const size_t at = text.find("%s");
  if (at != std::string::npos) {
    text.replace(at, 2, currency);
  }
  return base::NewFailure(std::move(text));
}

}  // namespace

const ReaderFormats& FormatsOf(Office office) {
  switch (office) {
    case Office::Tadek:
      return kTadekFormats;
    case Office::Kwadrat:
      return kKwadratFormats;
    case Office::Supersam:
      break;
  }
  return kSupersamFormats;
}

base::Result<utilities::ExchangeRates> WalkRateTable(Office office, const html::Document& document,
                                                     std::string_view currency,
                                                     base::Clock::time_point deadline) {
  const std::vector<html::Element> rows = html::Query(document, RowSelector(office));
  Walk walk;
  if (office == Office::Tadek) {
    walk = WalkTadek(rows, currency, deadline);
  } else {
    const std::string target = html::ToUpper(html::Trim(currency));
    walk = WalkFirstMatch(office, rows, target, deadline);
  }
  if (walk.TimeUp) {
    return {{},
            base::WrapFailure(FormatsOf(office).Parse,
                              base::NewFailure("time limit reached while reading the page"))};
  }
  if (walk.Buy.empty() || walk.Sell.empty()) {
    return {{}, NotFound(office, currency)};
  }
  return {{std::move(walk.Buy), std::move(walk.Sell)}, std::nullopt};
}

base::Result<utilities::ExchangeRates> ReadRatePage(Office office, std::string_view body,
                                                    base::Clock::time_point deadline,
                                                    std::string_view currency) {
  base::Result<std::unique_ptr<html::Document>> parsed = html::Parse(body, deadline);
  if (!parsed.Ok()) {
    return {{}, base::WrapFailure(FormatsOf(office).Parse, *parsed.Error)};
  }
  return WalkRateTable(office, *parsed.Value, currency, deadline);
}

}  // namespace ravo::fetching_data
