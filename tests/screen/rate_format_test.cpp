/*
 * Follows a rate from text to what is shown. ParseDecimal reads the text strictly, ThreeDecimals
 * writes a number with three places, and FormatRate joins the two for rates quoted per hundred
 * units. PerUnitRatesOf does this for a buy and sell pair, dividing only when told that the rates
 * are per hundred. Unreadable text comes back as a failure that quotes it.
 */
#include <gtest/gtest.h>

#include <string>

#include "ravo/utilities/rate_format.h"

namespace ravo::utilities {
namespace {

// The whole text must be one number, with no spaces, grouping or unit. A value too large for a
// double is refused, while one too small becomes zero. The digits and the exponent count together:
// 400 zeros after the point and then a 1 make 1e-401, which e330 brings back to 1e-71.
TEST(ParseDecimal, AcceptsPlainDecimalNumbersOnly) {
  struct Case {
    std::string Text;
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
      // Exponents at the ends of a 64-bit integer: beyond the double's range on either side,
      // whatever the digits before them add.
      {"9e9223372036854775807", std::nullopt},
      {"10e9223372036854775807", std::nullopt},
      {"-10e+9223372036854775807", std::nullopt},
      {"123.4e00009223372036854775807", std::nullopt},
      {"10e9223372036854775808", std::nullopt},
      {"0.01e-9223372036854775807", 0},
      {"-0.01e-9223372036854775808", -0.0},
      {"0.001e-9223372036854775806", 0},
      // The digits alone can carry a value out of range, or back into it.
      {"1" + std::string(400, '0') + "e-10", std::nullopt},
      {"0." + std::string(400, '0') + "1e330", 1e-71},
      {"1,234.5", std::nullopt},
      {"4.2150 PLN", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.Text), c.Want) << '"' << c.Text << '"';
}

TEST(ThreeDecimals, RoundsCorrectlyWithoutGrouping) {
  EXPECT_EQ(ThreeDecimals(4.215), "4.215");
  EXPECT_EQ(ThreeDecimals(4.2155), "4.215") << "4.2155 is just below the half in binary";
  // As a double 0.0005 lies just above the half, so it goes up where 4.2155 went down.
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
  // The rate is for a hundred units: "250" becomes 2.5 and is written as "2.500". A comma is not
  // accepted here, and a failure leaves the value empty.
  const Case cases[] = {
      {"250", "2.500", false},
      {"421.50", "4.215", false},
      {"398.5", "3.985", false},
      {"0", "0.000", false},
      {"", "", true},
      {"421,50", "", true},
      {" 421.50", "", true},
      {"9e9223372036854775807", "", true},
      {"10e9223372036854775807", "", true},
      {"-10e9223372036854775807", "", true},
      {"0.01e-9223372036854775807", "0.000", false},
  };
  for (const Case& c : cases) {
    const base::Result<std::string> r = FormatRate(c.Rate);
    EXPECT_EQ(r.Value, c.Want) << c.Rate;
    EXPECT_EQ(!r.Ok(), c.Fails) << c.Rate;
    if (!r.Ok()) {
      // Searching backwards from position 0 can only match at the start, so this tests for a
      // prefix.
      EXPECT_EQ(r.Error->Text.rfind("Upss: ", 0), 0u) << r.Error->Text;
      EXPECT_NE(r.Error->Text.find(std::string("\"") + c.Rate + "\""), std::string::npos);
    }
  }
}

// What the rate panel and ravo-rates show: a rate out of the double's range is refused by name,
// never shown as some number.
TEST(PerUnitRatesOf, RefusesRatesOutOfRange) {
  struct Case {
    ExchangeRates Rates;
    bool QuotedPer100;
    const char* Want;  // the failure's text, or "buy/sell"
  };
  // A rate per single unit may have a decimal comma, so "4,2150" gives 4.215 undivided, while
  // "421.50" per hundred gives the same after division. The failure names the side that could not
  // be read and quotes its text.
  const Case cases[] = {
      {{"4,2150", "4.3050"}, false, "4.215/4.305"},
      {{"421.50", "0.01e-9223372036854775807"}, true, "4.215/0.000"},
      {{"10e9223372036854775807", "4.3"},
       false,
       "the buy rate \"10e9223372036854775807\" cannot be read as a number"},
      {{"421.50", "-10e9223372036854775807"},
       true,
       "the sell rate \"-10e9223372036854775807\" cannot be read as a number"},
      {{"9e9223372036854775807", "4.3"},
       true,
       "the buy rate \"9e9223372036854775807\" cannot be read as a number"},
  };
  for (const Case& c : cases) {
    const base::Result<PerUnitRates> r = PerUnitRatesOf(c.Rates, c.QuotedPer100);
    // Success and failure are folded into one string, so a case that succeeds where it should fail
    // shows up as a mismatch with the rates in it.
    EXPECT_EQ(r.Ok() ? r.Value.Buy + "/" + r.Value.Sell : r.Error->Text, c.Want);
  }
}

}  // namespace
}  // namespace ravo::utilities
