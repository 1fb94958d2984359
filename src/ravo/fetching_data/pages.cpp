#include "ravo/fetching_data/pages.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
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

// Why a walk stopped before its end.
enum class Stop { None, TimeUp, OverLimit };

struct Walk {
  std::string Buy;
  std::string Sell;
  Stop Stopped = Stop::None;
};

// What the walk may take for each query and each text: what the document leaves of its memory
// limit. A query remembers a little for each element it passes (html/selector.h), and a cell's
// text is never longer than the page, but bold elements nested in each other each repeat the
// text inside them. The first query or text past the limit stops the walk.
struct Budget {
  size_t Limit;
  Stop Stopped = Stop::None;
};

// `text` without white space at either end, in place.
std::string Trimmed(std::string text) {
  const std::string_view trimmed = html::Trim(text);
  const size_t begin = static_cast<size_t>(trimmed.data() - text.data());
  text.resize(begin + trimmed.size());
  text.erase(0, begin);
  return text;
}

// The elements under `cell` that `selector` picks; none, with the stop noted, when the query
// would pass the limit.
std::vector<html::Element> Query(html::Element cell, const html::Selector& selector,
                                 Budget& budget) {
  std::optional<std::vector<html::Element>> found = html::Query(cell, selector, budget.Limit);
  if (!found) {
    budget.Stopped = Stop::OverLimit;
    return {};
  }
  return std::move(*found);
}

// The texts of `elements`, trimmed; empty, with the stop noted, when past the limit.
std::string TextOf(std::span<const html::Element> elements, Budget& budget) {
  std::optional<std::string> text = html::Text(elements, budget.Limit);
  if (!text) {
    budget.Stopped = Stop::OverLimit;
    return {};
  }
  return Trimmed(std::move(*text));
}

// The text of a cell (none when the cell is missing), trimmed.
std::string TrimmedText(html::Element cell, Budget& budget) {
  return cell == nullptr ? std::string() : TextOf({&cell, 1}, budget);
}

// The text of the bold elements inside a cell (none when the cell is missing), trimmed.
std::string BoldText(html::Element cell, Budget& budget) {
  return TextOf(Query(cell, BoldSelector(), budget), budget);
}

// Cell k of a row's first cells, or null.
html::Element CellOf(const std::vector<html::Element>& cells, size_t k) {
  return k < cells.size() ? cells[k] : nullptr;
}

// Every row, the last match winning; the currency is compared as passed.
Walk WalkTadek(const std::vector<html::Element>& rows, std::string_view target,
               base::Clock::time_point deadline, Budget& budget) {
  Walk walk;
  for (html::Element row : rows) {
    if (base::Clock::now() >= deadline) {
      return {{}, {}, Stop::TimeUp};
    }
    const std::vector<html::Element> cells = html::Cells(row, 5);
    if (TrimmedText(CellOf(cells, 1), budget) != target) {
      if (budget.Stopped != Stop::None) break;
      continue;
    }
    walk.Buy = TrimmedText(CellOf(cells, 3), budget);
    walk.Sell = TrimmedText(CellOf(cells, 4), budget);
    if (budget.Stopped != Stop::None) break;
  }
  return walk;
}

// The symbol of a row: the last word of the bold text of cell 1, upper-cased.
std::string KwadratSymbol(html::Element cell, Budget& budget) {
  return html::ToUpper(html::LastWord(BoldText(cell, budget)));
}

// The symbol of a row: the first word of the marked span text of cell 0, cut at "(".
std::string SupersamSymbol(html::Element cell, Budget& budget) {
  const std::string text = TextOf(Query(cell, SymbolSpanSelector(), budget), budget);
  const std::string_view word = html::FirstWord(text);
  return std::string(word.substr(0, word.find('(')));
}

// Rows after the first one until the first whose symbol equals the target.
Walk WalkFirstMatch(Office office, const std::vector<html::Element>& rows, std::string_view target,
                    base::Clock::time_point deadline, Budget& budget) {
  Walk walk;
  for (size_t i = 1; i < rows.size() && budget.Stopped == Stop::None; ++i) {
    if (base::Clock::now() >= deadline) {
      return {{}, {}, Stop::TimeUp};
    }
    const std::vector<html::Element> cells = html::Cells(rows[i], 4);
    if (office == Office::Kwadrat) {
      if (KwadratSymbol(CellOf(cells, 1), budget) != target) {
        continue;
      }
      walk.Buy = BoldText(CellOf(cells, 2), budget);
      walk.Sell = BoldText(CellOf(cells, 3), budget);
    } else {
      if (SupersamSymbol(CellOf(cells, 0), budget) != target) {
        continue;
      }
      walk.Buy = TrimmedText(CellOf(cells, 2), budget);
      walk.Sell = TrimmedText(CellOf(cells, 3), budget);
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
  Budget budget{html::MemoryLeft(document)};
  const std::vector<html::Element> rows = Query(html::Root(document), RowSelector(office), budget);
  Walk walk;
  if (office == Office::Tadek) {
    walk = WalkTadek(rows, currency, deadline, budget);
  } else {
    const std::string target = html::ToUpper(html::Trim(currency));
    walk = WalkFirstMatch(office, rows, target, deadline, budget);
  }
  if (walk.Stopped == Stop::None) {
    walk.Stopped = budget.Stopped;
  }
  if (walk.Stopped != Stop::None) {
    const std::string why = walk.Stopped == Stop::TimeUp
                                ? std::string("time limit")
                                : html::MemoryLimitText(document.MemoryLimit);
    return {{},
            base::WrapFailure(FormatsOf(office).Parse,
                              base::NewFailure(why + " reached while reading the page"))};
  }
  if (walk.Buy.empty() || walk.Sell.empty()) {
    return {{}, NotFound(office, currency)};
  }
  return {{std::move(walk.Buy), std::move(walk.Sell)}, std::nullopt};
}

base::Result<utilities::ExchangeRates> ReadRatePage(Office office, std::string&& body,
                                                    base::Clock::time_point deadline,
                                                    std::string_view currency) {
  base::Result<std::unique_ptr<html::Document>> parsed = html::Parse(std::move(body), deadline);
  if (!parsed.Ok()) {
    return {{}, base::WrapFailure(FormatsOf(office).Parse, *parsed.Error)};
  }
  return WalkRateTable(office, *parsed.Value, currency, deadline);
}

base::Result<utilities::ExchangeRates> ReadRatePage(Office office, std::string_view body,
                                                    base::Clock::time_point deadline,
                                                    std::string_view currency) {
  return ReadRatePage(office, std::string(body), deadline, currency);
}

}  // namespace ravo::fetching_data
