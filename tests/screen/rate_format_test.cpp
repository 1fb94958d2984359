#include <gtest/gtest.h>

#include "ravo/utilities/rate_format.h"

namespace ravo::utilities {
namespace {

TEST(ParseDecimal, AcceptsPlainDecimalNumbersOnly) {
  struct Case {
    const char* Text;
    std::optional<double> Want;
  };
  const Case cases[] = {
      {"4.2150", 4.215},
      {"421.50", 421.5},
      {"250", 250},
      {"-1.5", -1.5},
      {"+2", 2},
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1000},
      {"1E-2", 0.01},
      {"1e-400", 0},
      {"", std::nullopt},
      {"421,50", std::nullopt},
      {" 4.2", std::nullopt},
      {"4.2 ", std::nullopt},
      {"1.2.3", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"1e", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"1e999", std::nullopt},
      {"-0.0001e-400", -0.0},
      {"1e-99999999999999999999", 0},
      {"1e99999999999999999999", std::nullopt},
      {"0.00000e999999", 0},
      {"1,234.5", std::nullopt},
      {"4.2150 PLN", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.Text), c.Want) << '"' << c.Text << '"';
}

TEST(ThreeDecimals, RoundsCorrectlyWithoutGrouping) {
  EXPECT_EQ(ThreeDecimals(4.215), "4.215");
  EXPECT_EQ(ThreeDecimals(4.2155), "4.215") << "4.2155 is just below the half in binary";
  EXPECT_EQ(ThreeDecimals(0.0005), "0.001");
  EXPECT_EQ(ThreeDecimals(1234567.0), "1234567.000");
  EXPECT_EQ(ThreeDecimals(-2.5), "-2.500");
  EXPECT_EQ(ThreeDecimals(0), "0.000");
}

TEST(FormatRate, DividesByAHundredOrFailsWithUpss) {
  struct Case {
    const char* Rate;
    const char* Want;
    bool Fails;
  };
  const Case cases[] = {
      {"250", "2.500", false},
      {"421.50", "4.215", false},
      {"398.5", "3.985", false},
      {"0", "0.000", false},
      {"", "", true},
      {"421,50", "", true},
      {" 421.50", "", true},
  };
  for (const Case& c : cases) {
    const base::Result<std::string> r = FormatRate(c.Rate);
    EXPECT_EQ(r.Value, c.Want) << c.Rate;
    EXPECT_EQ(!r.Ok(), c.Fails) << c.Rate;
    if (!r.Ok()) {
      EXPECT_EQ(r.Error->Text.rfind("Upss: ", 0), 0u) << r.Error->Text;
      EXPECT_NE(r.Error->Text.find(std::string("\"") + c.Rate + "\""), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace ravo::utilities
