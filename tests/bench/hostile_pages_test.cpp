// The memory measurements' hostile pages stay what they claim to be for every office of the
// table: of the size asked for, and with the office's valid rate table, so that a measurement of
// a large page is one of a page that the reader would otherwise read.
#include <gtest/gtest.h>

#include <chrono>

#include "base/clock.h"
#include "hostile_pages.h"
#include "ravo/fetching_data/pages.h"
#include "ravo/utilities/office_table.h"

namespace ravo::bench {
namespace {

TEST(HostilePages, EveryShapeFillsItsSizeAndKeepsTheOfficesRateReadable) {
  constexpr size_t kBytes = 200 * 1000;
  for (const utilities::OfficeFacts& office : utilities::kOffices) {
    for (const std::string_view shape : HostileShapes()) {
      SCOPED_TRACE(std::string(office.Key) + " " + std::string(shape));
      const std::string page = HostilePage(office.Key, shape, kBytes);
      EXPECT_LE(page.size(), kBytes);
      EXPECT_GE(page.size(), kBytes * 95 / 100);
      const auto read = fetching_data::ReadRatePage(
          office.Page, page, base::Clock::now() + std::chrono::seconds(30), kHostileCurrency);
      ASSERT_TRUE(read.Ok()) << read.Error->Text;
      EXPECT_FALSE(read.Value.BuyRate.empty());
    }
    const std::string small = HostilePage(office.Key, "small", kBytes);
    EXPECT_LT(small.size(), size_t{4096});
    EXPECT_TRUE(fetching_data::ReadRatePage(office.Page, small,
                                            base::Clock::now() + std::chrono::seconds(30),
                                            kHostileCurrency)
                    .Ok());
  }
}

}  // namespace
}  // namespace ravo::bench
