#include <chrono>
#include <string>
#include <vector>

#include "fuzzing/checks.h"
#include "html/document.h"
#include "html/selector.h"
#include "ravo/fetching_data/pages.h"

namespace ravo::testing {
namespace {

// The readers' own selectors, and some that step over siblings and count positions, to check
// the selector engine on every shape of tree the fuzzer makes.
constexpr const char* kQueries[] = {
    "table.kursy_walut tbody tr",
    "table#AutoNumber2 tbody tr",
    "table.mceItemTable:first-child[class*='cellPadding=4'][class*='width=90%'] tr",
    "b, span[style='FONT-SIZE: medium']",
    "tr > td + td ~ td:nth-child(2n+1) b",
    "tbody :not(tr):nth-last-of-type(-n+2) ~ *:only-of-type, :empty + :first-child",
};

const std::vector<html::Selector>& CompiledQueries() {
  static const std::vector<html::Selector> compiled = [] {
    std::vector<html::Selector> list;
    for (const char* text : kQueries) list.push_back(html::CompileSelector(text).Value);
    return list;
  }();
  return compiled;
}

// Walks each office's rate table for EUR and for `odd`, checking each outcome.
std::string CheckWalks(const html::Document& document, std::string_view odd,
                       base::Clock::time_point deadline) {
  for (const ReaderCase& reader : kReaders) {
    for (std::string_view currency : {std::string_view("EUR"), odd}) {
      const auto outcome =
          fetching_data::WalkRateTable(reader.Office.Page, document, currency, deadline);
      const std::string broken = CheckOutcome(reader, currency, outcome);
      if (!broken.empty())
        return std::string(reader.Office.Key) + " [" + std::string(currency) + "]: " + broken;
    }
  }
  return {};
}

}  // namespace

std::string CheckPage(std::string_view page) {
  const base::Clock::time_point deadline = base::Clock::now() + std::chrono::seconds(5);
  const auto parsed = html::Parse(std::string(page), deadline);
  if (!parsed.Ok()) {
    // Only the deadline and the memory stop a parse; no markup does.
    const std::string& text = parsed.Error->Text;
    return text.find("time limit") != std::string::npos ||
                   text.find("memory limit") != std::string::npos ||
                   text.find("out of memory") != std::string::npos
               ? std::string()
               : "parse failure: " + text;
  }
  // The first bytes also serve as the currency, so odd currencies meet odd pages.
  const std::string_view odd = page.substr(0, page.size() % 5);
  std::string broken = CheckWalks(*parsed.Value, odd, deadline);
  if (!broken.empty()) return broken;
  for (size_t i = 0; i < CompiledQueries().size(); ++i) {
    broken = CheckQuery(*parsed.Value, CompiledQueries()[i]);
    if (!broken.empty()) return std::string(kQueries[i]) + ": " + broken;
  }

  // Again with a memory limit that small pages reach, from 4 KiB to 256 KiB as the page's length
  // picks it: a parse past it fails naming it, and a walk past what it leaves fails with the
  // office's parse text. The limit's every path is reached without pages of megabytes.
  const size_t limit = size_t{4096} * (1 + page.size() % 64);
  const auto small = html::Parse(std::string(page), deadline, limit);
  if (!small.Ok()) {
    const std::string& text = small.Error->Text;
    const std::string named = html::MemoryLimitText(limit) + " reached while parsing the page";
    return text == named || text.find("time limit") != std::string::npos
               ? std::string()
               : "parse failure within " + std::to_string(limit) + " bytes: " + text;
  }
  if (small.Value->Memory.Bytes + small.Value->Source.size() > limit) {
    return "document of " + std::to_string(small.Value->Memory.Bytes + small.Value->Source.size()) +
           " bytes within a limit of " + std::to_string(limit);
  }
  broken = CheckWalks(*small.Value, odd, deadline);
  return broken.empty() ? std::string() : "within " + std::to_string(limit) + " bytes: " + broken;
}

}  // namespace ravo::testing
