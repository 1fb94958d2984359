#include <gtest/gtest.h>

#include "ravo/main/log.h"

namespace ravo::main {
namespace {

TEST(Log, LineHasDateTimeTextAndOneLineEnd) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 3;
  t.tm_sec = 9;
  EXPECT_EQ(FormatLogLine(t, "boom"), "2026/01/05 07:03:09 boom\n");
  EXPECT_EQ(FormatLogLine(t, "boom\n"), "2026/01/05 07:03:09 boom\n");
  EXPECT_EQ(FormatLogLine(t, "Error reading font: \nFailed"),
            "2026/01/05 07:03:09 Error reading font: \nFailed\n");
  EXPECT_EQ(FormatLogLine(t, ""), "2026/01/05 07:03:09 \n");
}

TEST(LogDeathTest, FatalWritesTheLineAndExitsWithStatusOne) {
  EXPECT_EXIT(Fatal("it broke"), testing::ExitedWithCode(1),
              "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} it broke\n$");
}

}  // namespace
}  // namespace ravo::main
