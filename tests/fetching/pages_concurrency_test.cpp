// Readers on several threads at once, each with its own page, document and result; the compiled
// row selectors are shared.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fetching/read.h"
#include "html/document.h"

namespace {

using ravo::testing::Read;

std::string TadekPage(int i) {
  return "<table class=kursy_walut><tr><td></td><td>EUR</td><td></td><td>" + std::to_string(i) +
         ".1</td><td>" + std::to_string(i) + ".2</td></tr></table>";
}

std::string SupersamPage(int i) {
  return "<div><table class=\"mceItemTable cellPadding=4 width=90%\"><tr><td>h</td></tr><tr><td>"
         "<span style=\"FONT-SIZE: medium\">USD</span></td><td>1</td><td>" +
         std::to_string(i) + ".3</td><td>" + std::to_string(i) + ".4</td></tr></table></div>";
}

TEST(Concurrency, TwoWalksAtOnce) {
  constexpr int kRounds = 200;
  std::vector<std::string> first(kRounds);
  std::vector<std::string> second(kRounds);
  std::thread a([&] {
    for (int i = 0; i < kRounds; ++i) first[i] = Read("tadek", TadekPage(i), "EUR");
  });
  std::thread b([&] {
    for (int i = 0; i < kRounds; ++i) {
      second[i] = Read("supersam", SupersamPage(i), "usd");
    }
  });
  a.join();
  b.join();
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(first[i], std::to_string(i) + ".1/" + std::to_string(i) + ".2");
    EXPECT_EQ(second[i], std::to_string(i) + ".3/" + std::to_string(i) + ".4");
  }
}

// The memory limit is one document's, and so it holds for the process: readers on several
// threads parse and walk one page at a time. Pages of some thousands of rows each take long
// enough to parse that readers side by side would overlap.
TEST(Concurrency, OnePageIsReadAtATime) {
  std::string rows;
  for (int i = 0; i < 20000; ++i)
    rows += "<tr><td><span style=\"FONT-SIZE: medium\">X" + std::to_string(i) +
            "</span></td><td>1</td><td>1.0</td><td>2.0</td></tr>";
  const std::string page =
      "<table class=\"mceItemTable cellPadding=4 width=90%\"><tr><td>h</td></tr>" + rows +
      "<tr><td><span style=\"FONT-SIZE: medium\">USD</span></td><td>1</td><td>3.3</td><td>3.4"
      "</td></tr></table>";
  std::vector<std::string> got(3);
  std::vector<std::thread> readers;
  for (size_t r = 0; r < got.size(); ++r) {
    readers.emplace_back([&, r] {
      for (int round = 0; round < 3; ++round) got[r] = Read("supersam", page, "USD");
    });
  }
  for (std::thread& t : readers) t.join();
  for (const std::string& g : got) EXPECT_EQ(g, "3.3/3.4");
  EXPECT_EQ(html::MostDocumentsHeld(), 1u);
  EXPECT_EQ(html::DocumentsHeld(), 0u);
}

}  // namespace
