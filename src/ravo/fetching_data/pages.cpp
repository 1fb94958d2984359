#include "ravo/fetching_data/pages.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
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

using utilities::CellText;
using utilities::PageLayout;
using utilities::PageRules;

// The office table's selectors, each compiled once, on first use, and read-only afterwards, so
// readers on several threads share them. Never destroyed: the process may exit while a fetch
// task is still walking a page. A text that does not compile is a fault of the table: the
// failure names it, and every walk that needs it fails with it.
base::Result<const html::Selector*> Compiled(std::string_view text) {
  static std::mutex& mu = *new std::mutex;
  static auto& compiled =
      *new std::map<std::string, base::Result<const html::Selector*>, std::less<>>;
  std::lock_guard lock(mu);
  auto found = compiled.find(text);
  if (found == compiled.end()) {
    base::Result<html::Selector> selector = html::CompileSelector(text);
    base::Result<const html::Selector*> entry;
    if (selector.Ok()) {
      entry.Value = new html::Selector(std::move(selector.Value));
    } else {
      // Not a format: the selector's own text may hold a "%w".
      entry.Error = base::Failure{
          "the selector \"" + std::string(text) + "\" does not compile: " + selector.Error->Text,
          std::make_shared<const base::Failure>(std::move(*selector.Error)),
          base::FailureKind::Parse};
    }
    found = compiled.emplace(std::string(text), std::move(entry)).first;
  }
  return found->second;
}

// A layout with its selectors compiled: null where a text is read from the cell itself.
struct Selectors {
  const html::Selector* Rows = nullptr;
  const html::Selector* Code = nullptr;
  const html::Selector* Buy = nullptr;
  const html::Selector* Sell = nullptr;
  const html::Selector* Unit = nullptr;
};

base::Result<Selectors> CompileRules(const PageLayout& layout) {
  Selectors out;
  for (auto [text, slot] :
       {std::pair{layout.RowSelector, &out.Rows}, std::pair{layout.Code.Inside, &out.Code},
        std::pair{layout.Buy.Inside, &out.Buy}, std::pair{layout.Sell.Inside, &out.Sell},
        std::pair{layout.UnitCell.Inside, &out.Unit}}) {
    if (text.empty() && slot != &out.Rows) continue;
    base::Result<const html::Selector*> selector = Compiled(text);
    if (!selector.Ok()) return {{}, std::move(selector.Error)};
    *slot = selector.Value;
  }
  return {out, std::nullopt};
}

// Why a walk stopped before its end.
enum class Stop { None, TimeUp, OverLimit };

// What a walk found of one currency.
struct Found {
  std::string Target;  // the code a row must have
  std::string Buy, Sell, Unit;
  bool Decided = false;  // a row decided it (FirstMatchDecides)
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

// A text of a row: its cell's own text, or the text of the elements that `inside` selects in
// it; trimmed. None when the cell is missing.
std::string TextOf(const std::vector<html::Element>& cells, const CellText& where,
                   const html::Selector* inside, Budget& budget) {
  const html::Element cell = where.Cell < cells.size() ? cells[where.Cell] : nullptr;
  if (inside != nullptr) return TextOf(Query(cell, *inside, budget), budget);
  return cell == nullptr ? std::string() : TextOf({&cell, 1}, budget);
}

// The first word of a text, as a row states its unit.
std::string FirstWordOf(std::string_view text) {
  return std::string(html::FirstWord(text));
}

// A row's code, the layout's words of its code text cut short and upper-cased as they say; and,
// where the code's text states it, the unit.
struct RowCode {
  std::string Code;
  std::string Unit;
};

RowCode CodeOf(const std::vector<html::Element>& cells, const PageLayout& layout,
               const Selectors& selectors, Budget& budget) {
  std::string text = TextOf(cells, layout.Code, selectors.Code, budget);
  std::string_view code = text;
  if (layout.Words == utilities::CodeWords::First) code = html::FirstWord(code);
  if (layout.Words == utilities::CodeWords::Last) code = html::LastWord(code);
  if (layout.CodeEndsBefore != '\0') code = code.substr(0, code.find(layout.CodeEndsBefore));
  RowCode out;
  if (layout.Unit == utilities::UnitPlace::BeforeCode && html::FirstWord(text) != text)
    out.Unit = FirstWordOf(text);
  if (layout.CodeUpperCased)
    out.Code = html::ToUpper(code);
  else
    out.Code = code.size() == text.size() ? std::move(text) : std::string(code);
  return out;
}

// Visits the selected rows in document order, the heading skipped, and lets each row whose code
// equals a target set that target's buy and sell texts (and unit): the first such row, or every
// one in turn. Ends early once every target is decided.
Stop WalkRows(const std::vector<html::Element>& rows, const PageLayout& layout,
              const Selectors& selectors, std::vector<Found>& targets,
              base::Clock::time_point deadline, Budget& budget) {
  // Only the first cells are looked at: up to the last one that the layout reads.
  size_t cellsRead = std::max({layout.Code.Cell, layout.Buy.Cell, layout.Sell.Cell}) + 1;
  if (layout.Unit == utilities::UnitPlace::Cell)
    cellsRead = std::max(cellsRead, layout.UnitCell.Cell + 1);
  size_t undecided = targets.size();
  for (size_t i = layout.FirstRowIsHeading ? 1 : 0;
       i < rows.size() && budget.Stopped == Stop::None && undecided > 0; ++i) {
    if (base::Clock::now() >= deadline) return Stop::TimeUp;
    const std::vector<html::Element> cells = html::Cells(rows[i], cellsRead);
    RowCode code = CodeOf(cells, layout, selectors, budget);
    for (Found& f : targets) {
      if (f.Decided || code.Code != f.Target) continue;
      f.Buy = TextOf(cells, layout.Buy, selectors.Buy, budget);
      f.Sell = TextOf(cells, layout.Sell, selectors.Sell, budget);
      f.Unit = layout.Unit == utilities::UnitPlace::Cell
                   ? FirstWordOf(TextOf(cells, layout.UnitCell, selectors.Unit, budget))
                   : code.Unit;
      if (layout.FirstMatchDecides) {
        f.Decided = true;
        --undecided;
      }
    }
  }
  return budget.Stopped;
}

base::Failure NotFound(const PageRules& page, std::string_view currency) {
  std::string text(page.Formats.NotFound);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, currency);
  return base::NewFailure(base::FailureKind::NotFound, std::move(text));
}

// Taken while a page is parsed and walked. The document of one page may take
// html::kMaxDocumentBytes, and reads side by side each took that much: the three offices of
// ravo-rates' `all` peaked at 473-561 MB with three pages at the limit. One page at a time keeps
// the process within one document's limit. Never destroyed, like the selectors.
struct PageReading {
  std::mutex Mu;
  std::condition_variable Free;
  bool Busy = false;
};

PageReading& Reading() {
  static auto& reading = *new PageReading;
  return reading;
}

// The right to read a page, held from its construction to its end when `Held`: it waits for
// the page read before it, up to `deadline`.
struct ReadingTurn {
  bool Held = false;
  explicit ReadingTurn(base::Clock::time_point deadline) {
    PageReading& r = Reading();
    std::unique_lock lock(r.Mu);
    Held = r.Free.wait_until(lock, deadline, [&r] { return !r.Busy; });
    if (Held) r.Busy = true;
  }
  ~ReadingTurn() {
    if (!Held) return;
    PageReading& r = Reading();
    {
      std::lock_guard lock(r.Mu);
      r.Busy = false;
    }
    r.Free.notify_one();
  }
  ReadingTurn(const ReadingTurn&) = delete;
  ReadingTurn& operator=(const ReadingTurn&) = delete;
};

}  // namespace

std::vector<base::Result<RowRates>> EveryCurrency(size_t count, const base::Failure& failure) {
  return std::vector<base::Result<RowRates>>(count, base::Result<RowRates>{{}, failure});
}

base::Result<utilities::ExchangeRates> RatesOnly(base::Result<RowRates>&& found) {
  if (!found.Ok()) return {{}, std::move(found.Error)};
  return {std::move(found.Value.Rates), std::nullopt};
}

std::vector<base::Result<RowRates>> WalkRateTableFor(const PageRules& page,
                                                     const html::Document& document,
                                                     std::span<const std::string> currencies,
                                                     base::Clock::time_point deadline) {
  auto everyone = [&](const base::Failure& failure) {
    return EveryCurrency(currencies.size(), failure);
  };
  if (page.Layout == nullptr)
    return everyone(base::WrapFailure(
        page.Formats.Parse, base::NewFailure(base::FailureKind::Parse, "no page layout")));
  const PageLayout& layout = *page.Layout;
  const base::Result<Selectors> selectors = CompileRules(layout);
  if (!selectors.Ok())
    return everyone(
        base::WrapFailure(base::FailureKind::Parse, page.Formats.Parse, *selectors.Error));
  Budget budget{html::MemoryLeft(document)};
  const std::vector<html::Element> rows =
      Query(html::Root(document), *selectors.Value.Rows, budget);
  std::vector<Found> targets;
  targets.reserve(currencies.size());
  for (const std::string& currency : currencies) {
    Found& f = targets.emplace_back();
    f.Target = layout.TargetTrimmedUpperCased ? html::ToUpper(html::Trim(currency)) : currency;
  }
  Stop stopped = WalkRows(rows, layout, selectors.Value, targets, deadline, budget);
  if (stopped == Stop::None) stopped = budget.Stopped;
  if (stopped != Stop::None) {
    const std::string why = stopped == Stop::TimeUp ? std::string("time limit")
                                                    : html::MemoryLimitText(document.MemoryLimit);
    return everyone(base::WrapFailure(
        page.Formats.Parse,
        base::NewFailure(base::FailureKind::Parse, why + " reached while reading the page")));
  }
  std::vector<base::Result<RowRates>> out;
  out.reserve(targets.size());
  for (size_t i = 0; i < targets.size(); ++i) {
    Found& f = targets[i];
    if (f.Buy.empty() || f.Sell.empty())
      out.push_back({{}, NotFound(page, currencies[i])});
    else
      out.push_back({{{std::move(f.Buy), std::move(f.Sell)}, std::move(f.Unit)}, std::nullopt});
  }
  return out;
}

base::Result<utilities::ExchangeRates> WalkRateTable(const PageRules& page,
                                                     const html::Document& document,
                                                     std::string_view currency,
                                                     base::Clock::time_point deadline) {
  const std::string one(currency);
  return RatesOnly(std::move(WalkRateTableFor(page, document, {&one, 1}, deadline)[0]));
}

std::vector<base::Result<RowRates>> ReadRatePageFor(const PageRules& page, std::string&& body,
                                                    base::Clock::time_point deadline,
                                                    std::span<const std::string> currencies) {
  auto everyone = [&](const base::Failure& failure) {
    return EveryCurrency(currencies.size(), failure);
  };
  // Declared first, so that the document goes before the turn does.
  const ReadingTurn turn(deadline);
  if (!turn.Held) {
    return everyone(base::WrapFailure(
        page.Formats.Parse, base::NewFailure(base::FailureKind::Parse,
                                             "time limit reached while another page was read")));
  }
  base::Result<std::unique_ptr<html::Document>> parsed = html::Parse(std::move(body), deadline);
  // The parser's failures are the page's: it came, and could not be read.
  if (!parsed.Ok())
    return everyone(base::WrapFailure(base::FailureKind::Parse, page.Formats.Parse, *parsed.Error));
  return WalkRateTableFor(page, *parsed.Value, currencies, deadline);
}

base::Result<utilities::ExchangeRates> ReadRatePage(const PageRules& page, std::string&& body,
                                                    base::Clock::time_point deadline,
                                                    std::string_view currency) {
  const std::string one(currency);
  return RatesOnly(std::move(ReadRatePageFor(page, std::move(body), deadline, {&one, 1})[0]));
}

base::Result<utilities::ExchangeRates> ReadRatePage(const PageRules& page, std::string_view body,
                                                    base::Clock::time_point deadline,
                                                    std::string_view currency) {
  return ReadRatePage(page, std::string(body), deadline, currency);
}

}  // namespace ravo::fetching_data
