// Readers on several threads at once, each with its own page, document and result; the compiled
// row selectors are shared.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fetching/read.h"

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

}  // namespace
