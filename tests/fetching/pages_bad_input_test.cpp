// Pages that no office publishes: random and cut-off bytes, NUL bytes, bytes that are not UTF-8,
// and nestings deep enough to make the parser or the walk run long.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "base/clock.h"
#include "fetching/read.h"
#include "support/repeat.h"

namespace {

using namespace std::chrono_literals;
using ravo::testing::Read;

// The offices' keys, in the order of kPages.
constexpr std::string_view kOfficeKeys[] = {"tadek", "kwadrat", "supersam"};

using ravo::testing::Repeat;

const std::string kPages[] = {
    "<table class=\"kursy_walut\"><tr><td></td><td>EUR</td><td></td><td>4.28</td><td>4.36</td></tr>"
    "</table>",
    "<table id=AutoNumber2><tr><td>h</td></tr><tr><td></td><td><b>1 EUR</b></td><td><b>4.25</b>"
    "</td><td><b>4.32</b></td></tr></table>",
    "<div><table class=\"mceItemTable cellPadding=4 width=90%\"><tr><td>h</td></tr><tr><td><span "
    "style=\"FONT-SIZE: medium\">EUR (euro)</span></td><td>1</td><td>4.26</td><td>4.31</td></tr>"
    "</table></div>",
};

TEST(BadInput, EveryPrefixOfAPageReadsWithoutHarm) {
  for (size_t office = 0; office < 3; ++office) {
    const std::string& page = kPages[office];
    EXPECT_EQ(Read(kOfficeKeys[office], page, "EUR").find("4.2"), 0u);
    for (size_t cut = 0; cut < page.size(); ++cut) {
      const std::string outcome = Read(kOfficeKeys[office], page.substr(0, cut), "EUR");
      EXPECT_TRUE(outcome.find("not found") != std::string::npos || outcome.find("4.2") == 0)
          << outcome;
    }
  }
}

TEST(BadInput, RandomBytesAndMarkup) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string page = kPages[round % 3];
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < edits; ++i) {
      const size_t at = random() % (page.size() + 1);
      // Built anew rather than edited in place: g++ 12 warns falsely on std::string::insert.
      std::string piece;
      size_t drop = 0;
      switch (random() % 3) {
        case 0:
          piece.assign(1, static_cast<char>(random() % 256));
          break;
        case 1:
          drop = std::min(page.size() - at, size_t{1} + random() % 16);
          break;
        default:
          piece = kPages[random() % 3].substr(0, random() % 60);
      }
      std::string edited = page.substr(0, at);
      edited.append(piece).append(page, at + drop);
      page = std::move(edited);
    }
    for (std::string_view office : kOfficeKeys) {
      const std::string outcome = Read(office, page, "EUR");
      EXPECT_FALSE(outcome.empty());
      EXPECT_EQ(outcome.find("failure with rates"), std::string::npos);
    }
  }
}

TEST(BadInput, NulBytes) {
  const std::string& clean = kPages[0];
  const size_t code = clean.find("EUR");
  std::string page = clean.substr(0, code) + std::string("\0\0", 2) + clean.substr(code);
  EXPECT_EQ(Read("tadek", page, "EUR"), "4.28/4.36");  // NUL characters leave the body
  const size_t buy = clean.find("4.28");
  page = clean.substr(0, buy) + std::string("\0", 1) + clean.substr(buy);
  EXPECT_EQ(Read("tadek", page, "EUR"), "4.28/4.36");
  EXPECT_EQ(Read("kwadrat", std::string(1000, '\0'), "EUR"), "currency EUR not found");
}

// A page in a single-byte encoding: the codes and digits still match, and the other bytes reach
// the returned texts as they were.
TEST(BadInput, BytesThatAreNotUtf8PassThrough) {
  const std::string page =
      "<table class=kursy_walut><tr><td>Z\xb3oty</td><td>EUR</td><td>Euro \x80</td>"
      "<td>4,28 z\xb3</td><td>\xa0"
      "4,36\xa0</td></tr></table>";
  EXPECT_EQ(Read("tadek", page, "EUR"),
            "4,28 z\xb3/\xa0"
            "4,36\xa0");
  const std::string kwadrat =
      "<table id=AutoNumber2><tr><td></td></tr><tr><td></td><td><b>1 \xff"
      "EUR</b></td></tr>"
      "<tr><td></td><td><b>\xe9 eur</b></td><td><b>4.25\xe9</b></td><td><b>\xc3</b></td></tr>"
      "</table>";
  EXPECT_EQ(Read("kwadrat", kwadrat, "EUR"), "4.25\xe9/\xc3");
  EXPECT_EQ(Read("kwadrat", kwadrat,
                 "\xff"
                 "eur"),
            "currency \xff"
            "eur not found");
}

// 100 000 and 1 000 000 nested divs: gumbo would take minutes (its time grows with the square of
// the depth); the reader gives up at its deadline with the parse failure.
TEST(BadInput, DeepNestingStopsAtTheDeadline) {
  for (size_t depth : {size_t{100000}, size_t{1000000}}) {
    const std::string page = Repeat("<div>", depth);
    for (std::string_view office : {"tadek", "supersam"}) {
      const auto start = base::Clock::now();
      const std::string outcome = Read(office, page, "EUR", 300ms);
      EXPECT_EQ(outcome, office == "tadek"
                             ? "Error with parsing: time limit reached while parsing the page"
                             : "error parsing HTML: time limit reached while parsing the page");
      EXPECT_LT(base::Clock::now() - start, 20s);  // only rules out a hang
    }
  }
}

// A million elements deep, but in a shape gumbo builds in linear time: the parse finishes and the
// rate table after it is found.
TEST(BadInput, DeepButFastPageFinishes) {
  const std::string page = "<svg>" + Repeat("<g>", 1000000) + kPages[0];
  EXPECT_EQ(Read("tadek", page, "EUR", 120s), "4.28/4.36");
}

// Tables nested in each other's cells: every row's cell 1 holds the rest of the page, so reading
// all rows would take time with the square of the page's length. The walk stops at the deadline.
TEST(BadInput, WalkOfNestedTablesStopsAtTheDeadline) {
  const std::string page = Repeat("<table class=kursy_walut><tr><td>x</td><td>", 100000);
  const std::string outcome = Read("tadek", page, "EUR", 1500ms);
  EXPECT_EQ(outcome.rfind("Error with parsing: time limit reached while ", 0), 0u) << outcome;
}

// The document of one page may take 192 MiB. A rate table followed by a million tiny elements
// (4 MB of page, some 360 MB of tree) fails with the office's parse text naming the limit; a
// 1 MB page of tiny elements and a 5 MB page of rate rows are still read.
TEST(BadInput, PagesPastTheMemoryLimitFailAndLargePagesAreRead) {
  for (size_t office = 0; office < 3; ++office) {
    const std::string& page = kPages[office];
    const std::string parse = office == 0 ? "Error with parsing: " : "error parsing HTML: ";
    EXPECT_EQ(Read(kOfficeKeys[office], page + Repeat("<p>x", 1000000), "EUR"),
              parse + "memory limit of 192 MiB reached while parsing the page");
    EXPECT_EQ(Read(kOfficeKeys[office], page + Repeat("<p>x", 250000), "EUR").find("4.2"), 0u);

    // Rows of another currency before the EUR row, to 5 MB.
    const size_t row = page.rfind("<tr>");
    const size_t rowEnd = page.find("</tr>", row) + 5;
    std::string other = page.substr(row, rowEnd - row);
    other.replace(other.find("EUR"), 3, "USD");
    const std::string large =
        page.substr(0, row) + Repeat(other, 5000000 / other.size()) + page.substr(row);
    EXPECT_EQ(Read(kOfficeKeys[office], large, "EUR").find("4.2"), 0u) << office;
  }
}

// Bold elements (Kwadrat) or marked spans (SuperSam) nested in a symbol cell, each holding a
// letter: each repeats the text inside it, gigabytes together. The walk reads them in one pass
// and stops at the memory limit. (The bold elements nest through tables: directly nested bold
// elements cost gumbo time with the square of their depth.)
TEST(BadInput, NestedSymbolElementsStopAtTheMemoryLimit) {
  const std::string kwadrat = "<table id=AutoNumber2><tr><td>h</td></tr><tr><td></td><td>" +
                              Repeat("<b><table><tr><td>x", 50000) + "</table>";
  const std::string supersam =
      "<div><table class=\"mceItemTable cellPadding=4 width=90%\"><tr><td>h</td></tr><tr><td>" +
      Repeat("<span style=\"FONT-SIZE: medium\">x", 200000) + "</table></div>";
  for (const auto& [office, page] : {std::pair{std::string_view("kwadrat"), &kwadrat},
                                     std::pair{std::string_view("supersam"), &supersam}}) {
    const auto start = base::Clock::now();
    EXPECT_EQ(Read(office, *page, "EUR"),
              "error parsing HTML: memory limit of 192 MiB reached while reading the page");
    EXPECT_LT(base::Clock::now() - start, 20s);  // only rules out a hang: once it took minutes
  }
}

}  // namespace
