// The fuzz targets' seed pages in each named layout are the pages that the layout's generator
// writes (tools/pages), so the fuzzers start from the shapes that the readers meet. The other
// seeds are hand-written: malformed, hostile or near-miss pages that no generator writes.
//
// With RAVO_WRITE_SEEDS=1 in the environment the test writes the generated seeds into the
// source tree instead of comparing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "pages/rate_page.h"
#include "ravo/utilities/page_layouts.h"

namespace {

const std::string kSeedPages = std::string(RAVO_SOURCE_DIR) + "/fuzz/corpus/pages/";

// A whole page of four currencies, as a seed: the names and codes with Polish letters, the
// rates in both quotations' forms.
std::string SeedPage(const ravo::utilities::PageLayout& layout) {
  const ravo::pages::RateRow rows[] = {{"USD", "dolar amerykański", "398.50", "406.10"},
                                       {"EUR", "euro", "4.2840", "4.3690"},
                                       {"GBP", "funt szterling", "497.20", "509.80"},
                                       {"CHF", "frank szwajcarski", "4.4510", "4.5470"}};
  return ravo::pages::RatePage(layout, rows, ravo::pages::TitledPage("Kantor"));
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(SeedPages, EachLayoutsSeedIsItsGeneratorsPage) {
  const char* write = std::getenv("RAVO_WRITE_SEEDS");
  for (const ravo::utilities::PageLayout* layout : ravo::utilities::kPageLayouts) {
    ASSERT_TRUE(ravo::pages::WritesLayout(*layout)) << layout->Name << " has no generator";
    const std::string path = kSeedPages + std::string(layout->Name) + ".html";
    const std::string page = SeedPage(*layout);
    if (write != nullptr && std::string(write) == "1") {
      std::ofstream(path, std::ios::binary) << page;
      continue;
    }
    EXPECT_EQ(Slurp(path), page) << path << " is not what the " << layout->Name
                                 << " generator writes: run this test with RAVO_WRITE_SEEDS=1";
  }
}

}  // namespace
