// ravo-rates' pieces as functions: which office is best, what kind a failure is, rates per unit
// as exact numbers, the command line, durations and dates, what a watch writes and when it ends,
// and which hosts are on this machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <regex>

#include "arguments.h"
#include "output.h"
#include "ravo/fetching_data/pages.h"
#include "ravo/fetching_data/urls.h"
#include "reading.h"
#include "support/sample_pages.h"
#include "times.h"
#include "watch.h"
#include "watch_state.h"

namespace ravo::rates {
namespace {

using utilities::kOffices;
using utilities::OfficeFacts;

// A rate per unit as `office` quotes it: per 100 units with two decimals, or per unit with four.
std::string Quoted(const OfficeFacts& office, double perUnit) {
  // Room for the longest rate these tests format; snprintf would cut a longer text short rather
  // than write past the end.
  char text[32];
  // The same rate takes two forms: 4.26 becomes "426.00" at an office that quotes per 100 and
  // "4.2600" at one that quotes per unit. Tests that pass one number to several offices therefore
  // also check that the code under test brings both forms back to one scale.
  if (office.QuotedPer100)
    std::snprintf(text, sizeof text, "%.2f", perUnit * 100);
  else
    std::snprintf(text, sizeof text, "%.4f", perUnit);
  return text;
}

// What an office answered: rates per unit, texts as they stand, or a failure.
struct Answer {
  // Buy first, then sell. ReadingsOf looks at this member before Texts, and an answer with neither
  // set becomes a failure.
  std::optional<std::pair<double, double>> PerUnit;
  // Goes into the reading unchanged, whatever unit the office quotes in, so a test can put in text
  // that is no number.
  std::optional<std::pair<std::string, std::string>> Texts;
};
Answer Rates(double buy, double sell) {
  return {std::pair{buy, sell}, std::nullopt};
}
Answer Texts(std::string buy, std::string sell) {
  return {std::nullopt, std::pair{std::move(buy), std::move(sell)}};
}
Answer Failed() {
  return {std::nullopt, std::nullopt};
}

std::vector<Reading> ReadingsOf(const std::vector<Answer>& answers) {
  std::vector<Reading> readings;
  for (size_t i = 0; i < answers.size(); ++i) {
    Reading r;
    r.Office = &kOffices[i % kOffices.size()];
    r.Currency = "EUR";
    r.QuotedPer = r.Office->QuotedPer100 ? 100 : 1;
    if (answers[i].PerUnit)
      r.Rates.Value = {Quoted(*r.Office, answers[i].PerUnit->first),
                       Quoted(*r.Office, answers[i].PerUnit->second)};
    else if (answers[i].Texts)
      r.Rates.Value = {answers[i].Texts->first, answers[i].Texts->second};
    else
      r.Rates.Error = base::NewFailure("down");
    readings.push_back(std::move(r));
  }
  return readings;
}

TEST(BestMarks, HighestBuyAndLowestSellAmongTheOfficesWithNumbers) {
  const struct {
    const char* Name;
    std::vector<Answer> Answers;
    std::vector<bool> BestBuy, BestSell;
  } cases[] = {
      {"each side on its own",
       {Rates(4.26, 4.31), Rates(4.25, 4.30), Rates(4.27, 4.32)},
       {false, false, true},
       {false, true, false}},
      // Quoted per 100 or per unit, the same rate ties: every office with it is best.
      {"ties mark each",
       {Rates(4.26, 4.31), Rates(4.26, 4.31), Rates(4.25, 4.31)},
       {true, true, false},
       {true, true, true}},
      {"a failed office is never best",
       {Rates(4.26, 4.31), Failed(), Rates(4.25, 4.32)},
       {true, false, false},
       {true, false, false}},
      {"nor one whose rate is no number",
       {Rates(4.26, 4.31), Texts("4.99", "n/a"), Rates(4.25, 4.32)},
       {true, false, false},
       {true, false, false}},
      {"no office with numbers: none", {Failed(), Texts("-", "-")}, {false, false}, {false, false}},
      // Offices write 0 for "not offered": no rate, so never the lowest sell.
      {"nor one that quotes 0",
       {Rates(4.26, 4.31), Texts("4.2600", "0.00"), Rates(4.25, 4.32)},
       {true, false, false},
       {true, false, false}},
      {"nor one that quotes no plain positive decimal",
       {Texts("-4.25", "4.25e2"), Texts("4.25e-3", "-0"), Rates(4.25, 4.32)},
       {false, false, true},
       {false, false, true}},
      // Marks compare offices: one alone is never best, in the text and the JSON alike.
      {"one office is not compared", {Rates(4.26, 4.31)}, {false}, {false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<Reading> readings = ReadingsOf(c.Answers);
    const std::vector<Assessed> assessed = Assess(readings);
    ASSERT_EQ(assessed.size(), readings.size());
    for (size_t i = 0; i < assessed.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(assessed[i].BestBuy, c.BestBuy[i]);
      EXPECT_EQ(assessed[i].BestSell, c.BestSell[i]);
    }
  }
}

// The marks in the text output read without colour, and colour changes nothing else.
TEST(BestMarks, MarkedInTextWithAndWithoutColour) {
  // 4.26 is the higher buy and 4.30 the lower sell, so the two marks fall on different offices,
  // and the third office supplies the failure text that is coloured below.
  const std::vector<Reading> readings =
      ReadingsOf({Rates(4.26, 4.31), Rates(4.25, 4.30), Failed()});
  const std::vector<Assessed> assessed = Assess(readings);
  const std::string plain = TextOf(assessed, false);
  // An unmarked rate ends in a space where a marked one has its star, which keeps the cells
  // equally wide.
  const std::vector<std::string> cells = {"4.260*", "4.310 ", "4.250 ", "4.300*"};
  for (const std::string& cell : cells) EXPECT_NE(plain.find(cell), std::string::npos) << plain;
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);

  const std::string coloured = TextOf(assessed, true);
  // The escape sequence wraps the star together with the number: bold green for a best rate, and
  // plain red for the failure text. Both end with a reset, so the colour does not run on into the
  // next cell.
  EXPECT_NE(coloured.find("\x1b[1;32m4.260*\x1b[0m"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[31mdown\x1b[0m"), std::string::npos) << coloured;
  // With every colour sequence removed, the coloured text must equal the plain one to the
  // character, so padding has to be worked out without counting the escape sequences.
  EXPECT_EQ(std::regex_replace(coloured, std::regex("\x1b\\[[0-9;]*m"), ""), plain);

  // The second argument switches colour off only when it holds some text: null and the empty
  // string both leave it on. When the first argument is false, there is no colour even with a null
  // second one.
  EXPECT_TRUE(ColourWanted(true, nullptr));
  EXPECT_TRUE(ColourWanted(true, ""));
  EXPECT_FALSE(ColourWanted(true, "1"));
  EXPECT_FALSE(ColourWanted(false, nullptr));
}

// The kind of a failure is the one set where it was made, whatever its text: the office's
// formats, the currency the user gave and the cause's words count for nothing.
TEST(ErrorKinds, ToldByWhereTheFailureWasMade) {
  for (const OfficeFacts& o : kOffices) {
    SCOPED_TRACE(o.Key);
    const base::Failure cause =
        base::NewFailure(base::FailureKind::Fetch, "Get \"https://x\": connection refused");
    EXPECT_EQ(ErrorKindOf(base::WrapFailure(o.Page.Formats.Fetch, cause)), ErrorKind::Fetch);
    // A body cut short after the headers reads with the office's parse text, and is a fetch.
    EXPECT_EQ(ErrorKindOf(base::WrapFailure(o.Page.Formats.Parse, cause)), ErrorKind::Fetch);
    EXPECT_EQ(ErrorKindOf(base::WrapFailure(base::FailureKind::Parse, o.Page.Formats.Parse, cause)),
              ErrorKind::Parse);
    // The currency is the user's text: one that reads like the fetch format is still not found.
    for (const std::string& currency :
         {std::string("GBP"), std::string(o.Page.Formats.Fetch.substr(0, 10))}) {
      std::string text(o.Page.Formats.NotFound);
      text.replace(text.find("%s"), 2, currency);
      EXPECT_EQ(ErrorKindOf(base::NewFailure(base::FailureKind::NotFound, text)),
                ErrorKind::NotFound)
          << text;
      // And a fetch whose words read like the not-found format is a fetch.
      EXPECT_EQ(ErrorKindOf(base::NewFailure(base::FailureKind::Fetch, text)), ErrorKind::Fetch);
    }
    // An address that does not parse: nothing was fetched.
    base::Result<fetching_data::ParsedUrl> url = fetching_data::ParseUrl("http://[::1");
    ASSERT_FALSE(url.Ok());
    EXPECT_EQ(ErrorKindOf(*url.Error), ErrorKind::Fetch);
    // The readers' own: a page that lists no such currency, and one that is no rate page.
    const auto until = base::Clock::now() + std::chrono::seconds(10);
    const base::Result<utilities::ExchangeRates> notFound =
        fetching_data::ReadRatePage(o.Page, testing::SamplePage(o), until, "XXX");
    ASSERT_FALSE(notFound.Ok());
    EXPECT_EQ(ErrorKindOf(*notFound.Error), ErrorKind::NotFound) << notFound.Error->Text;
    utilities::PageRules noLayout = o.Page;
    noLayout.Layout = nullptr;
    const base::Result<utilities::ExchangeRates> unreadable =
        fetching_data::ReadRatePage(noLayout, testing::SamplePage(o), until, "EUR");
    ASSERT_FALSE(unreadable.Ok());
    EXPECT_EQ(ErrorKindOf(*unreadable.Error), ErrorKind::Parse) << unreadable.Error->Text;
    // Wrapping keeps the texts as they were, the kind beside them.
    EXPECT_EQ(
        base::WrapFailure(o.Page.Formats.Parse, cause).Text,
        std::string(o.Page.Formats.Parse.substr(0, o.Page.Formats.Parse.find("%w"))) + cause.Text);
  }
  EXPECT_EQ(ErrorKindOf(base::NewFailure("untold")), ErrorKind::Fetch);
  EXPECT_EQ(NameOf(ErrorKind::NotFound), "notFound");
}

// What counts as a rate (rate_rule.h): a positive plain decimal of at most seven digits before
// the decimal mark and six after it. Everything else is a quotation without a rate.
TEST(RateRule, OnlyPositivePlainDecimalsInAPlausibleRangeAreRates) {
  const struct {
    std::string Quoted;
    bool Per100;
    std::optional<double> PerUnit;
  } cases[] = {
      {"4.2600", false, 4.26},
      {"4,26", false, 4.26},
      {"426.37", true, 4.2637},
      {"9999999", false, 9999999},
      {"9999999.999999", false, 9999999.999999},
      {"0.000001", false, 0.000001},
      {"00004.25", false, 4.25},
      {"0.00", false, std::nullopt},  // "not offered"
      {"0", false, std::nullopt},
      {"-0", false, std::nullopt},
      {"-1", false, std::nullopt},
      {"-4.25", false, std::nullopt},
      {"+4.25", false, std::nullopt},
      {"4.25e2", false, std::nullopt},
      {"4.25e-3", false, std::nullopt},
      {"4,31e-1", false, std::nullopt},
      {std::string(300, '9'), false, std::nullopt},
      {"10000000", false, std::nullopt},
      {"4.2500001", false, std::nullopt},
      {"4.", false, std::nullopt},
      {".5", false, std::nullopt},
      {"4.2.5", false, std::nullopt},
      {"1,234.56", false, std::nullopt},
      {" 4.25", false, std::nullopt},
      {"4.25 ", false, std::nullopt},
      {"=1+1", false, std::nullopt},
      {"@SUM(1)", false, std::nullopt},
      {"=HYPERLINK(\"http://x\",\"y\")", false, std::nullopt},
      {"", false, std::nullopt},
      {"inf", false, std::nullopt},
      {"nan", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Quoted.substr(0, 40));
    const std::optional<Decimal> rate = RatePerUnit(c.Quoted, c.Per100 ? 100 : 1);
    EXPECT_EQ(rate ? std::optional(ValueOf(*rate)) : std::nullopt, c.PerUnit);
    EXPECT_EQ(IsRateText(c.Quoted), c.PerUnit.has_value());
  }
  // A pair with either side no rate has no rates: no per-unit texts, no numbers.
  EXPECT_FALSE(PerUnitOf({"4.2600", "0.00"}, 1));
  EXPECT_FALSE(PerUnitOf({"-4.25", "4.25e2"}, 1));
  ASSERT_TRUE(PerUnitOf({"4.2600", "4.3100"}, 1));
  // Units are powers of ten up to a million: anything else divides by nothing.
  for (const int units : {1, 10, 100, 1000, 1'000'000}) EXPECT_TRUE(IsQuotedPer(units)) << units;
  for (const long long units : {0LL, 5LL, 50LL, 120LL, 10'000'000LL, -100LL})
    EXPECT_FALSE(IsQuotedPer(units)) << units;
  EXPECT_FALSE(RatePerUnit("4.26", 5));
}

// Per-unit texts come from the quoted decimals exactly, with every decimal they need and at
// least three: equal quotes print equal, however they are quoted, and compare equal.
TEST(PerUnit, ExactTextsFromTheQuotedDecimals) {
  const struct {
    const char* Quoted;
    int Per;
    const char* Text;
    double Value;
  } cases[] = {
      {"397.65", 100, "3.9765", 3.9765},  // binary floating point printed 3.976
      {"3.9765", 1, "3.9765", 3.9765},    // and this one 3.977
      {"4.3095", 1, "4.3095", 4.3095},
      {"426.37", 100, "4.2637", 4.2637},  // not 426.37 / 100, which is 4.263699999999999
      {"426.00", 100, "4.260", 4.26},
      {"426,35", 100, "4.2635", 4.2635},  // a decimal comma per 100 too
      {"4,2610", 1, "4.261", 4.261},
      {"00004.25", 1, "4.250", 4.25},
      {"105.00", 100, "1.050", 1.05},
      {"3.50", 1000, "0.0035", 0.0035},
      {"1234567.123456", 1'000'000, "1.234567123456", 1.234567123456},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Quoted);
    const std::optional<PerUnit> p = PerUnitOf({c.Quoted, c.Quoted}, c.Per);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->BuyText, c.Text);
    EXPECT_EQ(ValueOf(p->Buy), c.Value);
  }
  EXPECT_EQ(*RatePerUnit("397.65", 100), *RatePerUnit("3.9765", 1));
  EXPECT_LT(*RatePerUnit("3.9765", 1), *RatePerUnit("3.97651", 1));
  EXPECT_FALSE(PerUnitOf({"4.26", "n/a"}, 1)) << "both sides or neither";

  // What an amount comes to: exact products, quotients to the grosz in the office's favour.
  const Decimal buy = *DecimalOf("4.26291"), sell = *DecimalOf("4.3106");
  const Exchange units = ExchangeOf({*DecimalOf("500"), false}, buy, sell);
  EXPECT_EQ(TextOf(*units.AtBuy, 2), "2131.455");  // never 2131.4550000000002
  EXPECT_EQ(TextOf(*units.AtSell, 2), "2155.30");
  const Exchange zloty = ExchangeOf({*DecimalOf("2000"), true}, *DecimalOf("4.2606"), sell);
  EXPECT_EQ(TextOf(*zloty.AtBuy, 2), "469.42") << "units to sell for 2000 PLN: rounded up";
  EXPECT_EQ(TextOf(*zloty.AtSell, 2), "463.97") << "units 2000 PLN buys: rounded down";
  EXPECT_EQ(TextOf(Difference(*DecimalOf("4.25"), *DecimalOf("4.3")), 3), "-0.050");
  for (const char* bad : {"", "-1", "1e3", "4.", ".5", "4.2.5", "1 000", "0x10"})
    EXPECT_FALSE(DecimalOf(bad)) << bad;
}

TEST(Times, DurationsAndTheStartOfAHistory) {
  using std::chrono::milliseconds;
  const struct {
    const char* Text;
    std::optional<milliseconds> Value;
  } durations[] = {
      {"90s", milliseconds(90'000)},
      {"5m", milliseconds(300'000)},
      {"1h30m", milliseconds(5'400'000)},
      {"500ms", milliseconds(500)},
      {"7d", milliseconds(604'800'000)},
      {"", std::nullopt},
      {"5", std::nullopt},
      {"m", std::nullopt},
      {"5x", std::nullopt},
      {"-5m", std::nullopt},
      {"0s", std::nullopt},
      {"1.5h", std::nullopt},
      {"5m ", std::nullopt},
      {"99999999999999999999d", std::nullopt},
      {"4000d", std::nullopt},
  };
  for (const auto& d : durations) {
    SCOPED_TRACE(d.Text);
    EXPECT_EQ(ParseDuration(d.Text), d.Value);
  }
  EXPECT_EQ(DurationText(milliseconds(90'000)), "1m30s");
  EXPECT_EQ(DurationText(milliseconds(60'000)), "1m");

  const Clock::time_point now = Clock::now();
  EXPECT_EQ(ParseSince("7d", now), MicrosOf(now - std::chrono::hours(24 * 7)));
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 5;
  local.tm_hour = 14;
  local.tm_isdst = -1;
  const int64_t twoPm = int64_t{std::mktime(&local)} * 1'000'000;
  constexpr int64_t kHour = int64_t{3600} * 1'000'000;
  EXPECT_EQ(ParseSince("2026-01-05T14:00", now), twoPm);
  EXPECT_EQ(ParseSince("2026-01-05 14:00:00", now), twoPm);
  EXPECT_EQ(ParseSince("2026-01-05", now), twoPm - 14 * kHour);
  // The program's own time format back, RFC 3339 with its offset: UTC's time, not local.
  const int64_t written = int64_t{1'798'994'987} * 1'000'000;  // 2027-01-03T16:49:47Z
  EXPECT_EQ(ParseSince("2027-01-03T16:49:47Z", now), written);
  EXPECT_EQ(ParseSince("2027-01-03t16:49:47z", now), written);
  EXPECT_EQ(ParseSince("2027-01-03T17:49:47+01:00", now), written);
  EXPECT_EQ(ParseSince("2027-01-03T14:19:47-02:30", now), written);
  EXPECT_EQ(ParseSince("2027-01-03T16:49:47.25Z", now), written + 250'000);
  EXPECT_EQ(ParseSince("2027-01-03T16:49Z", now), written - 47'000'000);
  // Dates past 2262-04-11, where nanoseconds since 1970 end in 64 bits, mean what they say.
  EXPECT_EQ(ParseSince("2262-04-12T00:00:00Z", now), int64_t{9'223'372'800} * 1'000'000);
  EXPECT_EQ(ParseSince("9999-12-31T23:59:59Z", now), int64_t{253'402'300'799} * 1'000'000);
  EXPECT_EQ(ParseSince("0000-01-01T00:00:00Z", now), int64_t{-62'167'219'200} * 1'000'000);
  for (const char* late : {"2262-04-12", "2300-01-01", "3000-01-01", "9999-12-31"}) {
    SCOPED_TRACE(late);
    ASSERT_TRUE(ParseSince(late, now));
    EXPECT_GT(*ParseSince(late, now), MicrosOf(now)) << "not wrapped round into the past";
  }
  for (const char* bad :
       {"2026-02-31", "2026-13-01", "2026-1-5", "2026-01-05T25:00", "2026-01-05T14", "yesterday",
        "2027-02-29T00:00:00Z", "2027-01-03T16:49:47+1:00", "2027-01-03T16:49:47+01:60",
        "2027-01-03T16:49:47.Z", "2027-01-03T16:49:47Z ", "10000-01-01", "2027-01-03T16:49:47ZZ"})
    EXPECT_EQ(ParseSince(bad, now), std::nullopt) << bad;
}

// A time is written in the second it falls in: rounded down, before 1970 too.
TEST(Times, WrittenInTheSecondTheyFallIn) {
  using std::chrono::nanoseconds;
  const Clock::time_point epoch{};
  const auto at = [&](int64_t ns) {
    return epoch + std::chrono::duration_cast<Clock::duration>(nanoseconds(ns));
  };
  const struct {
    int64_t Nanos;
    const char* Utc;
  } cases[] = {
      {1'798'994'987'999'999'999, "2027-01-03T16:49:47Z"},
      {0, "1970-01-01T00:00:00Z"},
      {-1, "1969-12-31T23:59:59Z"},
      {-1'000'000'001, "1969-12-31T23:59:58Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Nanos);
    std::string text = "at ";
    AppendRfc3339(text, at(c.Nanos));
    EXPECT_EQ(text, std::string("at ") + c.Utc);
  }
  EXPECT_EQ(LocalDateTime(at(-1)), LocalDateTime(at(-1'000'000'000)));
  EXPECT_NE(LocalDateTime(at(-1)), LocalDateTime(epoch));
}

TEST(CommandLine, CommandsTheirOptionsAndTheirErrors) {
  const std::string first(kOffices[0].Key), second(kOffices[1].Key);
  const Clock::time_point now = Clock::now();
  auto parse = [&](std::vector<std::string> args) { return ParseCommandLine(args, now); };

  base::Result<Command> c = parse({"watch", "eur"});
  ASSERT_TRUE(c.Ok()) << c.Error->Text;
  EXPECT_EQ(c.Value.Kind, CommandKind::Watch);
  EXPECT_EQ(c.Value.Currencies, std::vector<std::string>{"EUR"});
  EXPECT_EQ(c.Value.Offices.size(), kOffices.size());
  EXPECT_EQ(c.Value.Every, kDefaultEvery);

  // Offices named again and again come in the table's order, each once.
  c = parse({"watch", "EUR", "--office", second, "--office", first, "--office", second, "--every",
             "90s", "--sell-below", "4,25", "--json"});
  ASSERT_TRUE(c.Ok()) << c.Error->Text;
  EXPECT_EQ(c.Value.Offices, (std::vector<const OfficeFacts*>{&kOffices[0], &kOffices[1]}));
  EXPECT_EQ(c.Value.Every, std::chrono::seconds(90));
  EXPECT_EQ(c.Value.SellBelow, DecimalOf("4.25"));
  EXPECT_FALSE(c.Value.BuyAbove);
  EXPECT_TRUE(c.Value.Json);

  c = parse({"--plot", "eur.PNG", "history", "usd", "--since", "1d"});
  ASSERT_TRUE(c.Ok()) << c.Error->Text;
  EXPECT_EQ(c.Value.Kind, CommandKind::History);
  EXPECT_EQ(c.Value.Format, HistoryFormat::Plot);
  EXPECT_EQ(c.Value.PlotFile, "eur.PNG");
  EXPECT_EQ(c.Value.Since, MicrosOf(now - std::chrono::hours(24)));

  c = parse({"all", "EUR", "--record"});
  ASSERT_TRUE(c.Ok()) << c.Error->Text;
  EXPECT_TRUE(c.Value.Record && c.Value.AllOffices);

  // Values after "=", offices and currencies in any case, several currencies each once.
  std::string upper = first;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  c = parse({upper, "eur,Usd,EUR", "--amount=2000pln"});
  ASSERT_TRUE(c.Ok()) << c.Error->Text;
  EXPECT_EQ(c.Value.Offices, std::vector<const OfficeFacts*>{&kOffices[0]});
  EXPECT_EQ(c.Value.Currencies, (std::vector<std::string>{"EUR", "USD"}));
  ASSERT_TRUE(c.Value.Exchanged);
  EXPECT_TRUE(c.Value.Exchanged->Zloty);
  c = parse({"watch", "gbp", "--every=90s", "--sell-below=5,1", "--notify", "--repeat"});
  ASSERT_TRUE(c.Ok()) << c.Error->Text;
  EXPECT_EQ(c.Value.Every, std::chrono::seconds(90));
  EXPECT_TRUE(c.Value.Notify && c.Value.Repeat);

  const struct {
    std::vector<std::string> Args;
    std::string Error;
  } errors[] = {
      {{"watch"}, "watch expects a currency"},
      {{"history", "EUR", "USD"}, "history expects a currency"},
      {{"watch", "EUR", "--url", "http://127.0.0.1/"}, "--url reads one office"},
      {{"all", "EUR", "--office", first}, "--office goes only with watch and history"},
      {{"history", "EUR", "--every", "5m"}, "--every goes only with watch"},
      {{first, "EUR", "--since", "7d"}, "--since goes only with history"},
      {{"watch", "EUR", "--record"}, "--record goes only with reading an office or all"},
      {{"history", "EUR", "--json", "--csv"}, "choose one of --json, --csv, --plot and --summary"},
      {{"history", "EUR", "--summary", "--plot", "a.png"},
       "choose one of --json, --csv, --plot and --summary"},
      {{"history", "EUR,USD"}, "history shows one currency at a time"},
      {{first, ""}, "\"\" is no currency code such as EUR"},
      {{"all", "EUR,,USD"}, "\"EUR,,USD\" is no currency code such as EUR"},
      {{"watch", "EUR", "--sell-below", "-1"},
       "--sell-below -1 is not a rate such as 4.25: a number above zero"},
      {{"watch", "EUR", "--buy-above", "0"},
       "--buy-above 0 is not a rate such as 4.25: a number above zero"},
      {{"watch", "EUR", "--every", "10000d"}, "--every 10000d is too long: at most ten years"},
      {{"watch", "EUR", "--every="}, "--every  is not a duration such as 90s, 5m or 1h"},
      {{"watch", "EUR", "--json=yes"}, "--json takes no value"},
      {{"watch", "EUR", "--repeat"}, "--repeat goes with --buy-above or --sell-below"},
      {{"all", "EUR", "--amount", "500USD"},
       "--amount 500USD is not an amount such as 500, or 2000PLN in zloty"},
      {{"all", "EUR", "--amount", "-5"},
       "--amount -5 is not an amount such as 500, or 2000PLN in zloty"},
      {{"record", "EUR"},
       "record takes no currency and no option: it reads RAVO_RECORD_CURRENCIES"},
      {{"watch", "EUR", "--every", "5x"}, "--every 5x is not a duration such as 90s, 5m or 1h"},
      {{"watch", "EUR", "--every", "5m", "--every", "6m"}, "--every is given twice"},
      {{"watch", "EUR", "--every"}, "--every needs a duration"},
      {{"watch", "EUR", "--office", "bank"}, "unknown office bank"},
      {{"watch", "EUR", "--buy-above", "cheap"},
       "--buy-above cheap is not a rate such as 4.25: a number above zero"},
      {{"history", "EUR", "--plot", "eur.jpg"},
       "--plot eur.jpg: the file name must end in .png or .svg"},
      {{"history", "EUR", "--since", "soon"},
       "--since soon is neither a duration such as 7d or 12h nor a date such as 2026-01-05"},
  };
  for (const auto& e : errors) {
    std::string line;
    for (const std::string& a : e.Args) line += a + " ";
    SCOPED_TRACE(line);
    c = parse(e.Args);
    ASSERT_FALSE(c.Ok());
    EXPECT_EQ(c.Error->Text, e.Error);
  }
  // No office is named like a command.
  for (const OfficeFacts& o : kOffices)
    for (const char* word : {"all", "watch", "history"}) EXPECT_NE(o.Key, word);
}

// Unlike ReadingsOf, this takes the office from the caller and the texts as they stand. Without
// texts the reading is a failure that carries the given error. It keeps the address of the office,
// which must outlive the reading.
Reading ReadingOf(const OfficeFacts& office, std::optional<std::pair<std::string, std::string>> r,
                  std::string error = "down") {
  Reading reading;
  reading.Office = &office;
  reading.Currency = "EUR";
  if (r)
    reading.Rates.Value = {r->first, r->second};
  else
    reading.Rates.Error = base::NewFailure(std::move(error));
  return reading;
}

// Each office's readings come on their own; every line is marked against the latest reading of
// every office, a failure of the same kind is no change, and a change of the best office is told.
TEST(Watch, WritesWhatChangedMarkedAgainstTheLatestOfEveryOffice) {
  const std::vector<const OfficeFacts*> offices = {&kOffices[0], &kOffices[1]};
  const std::vector<std::string> currencies = {"EUR"};
  WatchState state = NewWatchState(offices, currencies);
  const Thresholds none;
  using PerUnitPair = std::optional<std::pair<double, double>>;
  auto arrive = [&](size_t office, PerUnitPair rates, std::string error = "down") {
    const OfficeFacts& o = *offices[office];
    std::optional<std::pair<std::string, std::string>> texts;
    if (rates) texts = std::pair{Quoted(o, rates->first), Quoted(o, rates->second)};
    Reading r = ReadingOf(o, texts, std::move(error));
    r.QuotedPer = o.QuotedPer100 ? 100 : 1;
    return Arrive(state, office, {r}, none, std::nullopt);
  };
  const PerUnitPair failed;
  WatchStep step = arrive(0, std::pair{4.26, 4.31});
  ASSERT_EQ(step.Changed.size(), 1u) << "the first reading shows its office";
  EXPECT_FALSE(step.Latest[0].BestBuy) << "nothing to compare with yet";
  step = arrive(1, std::pair{4.25, 4.30});
  ASSERT_EQ(step.Latest.size(), 2u);
  EXPECT_TRUE(step.Latest[0].BestBuy);
  EXPECT_TRUE(step.Latest[1].BestSell);
  EXPECT_TRUE(step.Best.empty()) << "the first best is in the marks";
  EXPECT_TRUE(arrive(0, std::pair{4.26, 4.31}).Changed.empty());
  // The second office now buys higher: its line is marked, and the change is told once.
  step = arrive(1, std::pair{4.27, 4.30});
  ASSERT_EQ(step.Changed, std::vector<size_t>{1});
  EXPECT_TRUE(step.Latest[1].BestBuy);
  EXPECT_FALSE(step.Latest[0].BestBuy) << "no stale mark stays with the first";
  ASSERT_EQ(step.Best.size(), 1u);
  EXPECT_EQ(SentenceOf(step.Best[0]), "best buy of EUR now at " + std::string(kOffices[1].Key) +
                                          " (4.270), was " + std::string(kOffices[0].Key));
  // Failures: a new text of the same kind is no change, another kind is.
  EXPECT_EQ(arrive(0, failed, "deadline exceeded").Changed.size(), 1u);
  EXPECT_TRUE(arrive(0, failed, "Operation timed out after 9999 milliseconds").Changed.empty());
  std::vector<Reading> notFound = ReadingsOf({Failed()});
  notFound[0].Rates.Error = base::NewFailure(base::FailureKind::NotFound, "currency EUR not found");
  EXPECT_EQ(Arrive(state, 0, notFound, none, std::nullopt).Changed.size(), 1u);
}

TEST(Watch, ThresholdsMetAndNewCrossings) {
  const auto quoted = [](std::string buy, std::string sell) {
    return Answer{std::nullopt, std::pair{std::move(buy), std::move(sell)}};
  };
  std::vector<Reading> readings =
      ReadingsOf({Rates(4.26, 4.31), Failed(), Rates(4.2468, 4.3068), quoted("4.2600", "0"),
                  quoted("-1", "4,31e-1"), Rates(9.0, 1.0)});
  // The last one came with an error status: its rates count for nothing.
  readings.back().HttpStatus = 404;
  const std::vector<Assessed> assessed = Assess(readings);
  EXPECT_FALSE(assessed.back().Counts());
  EXPECT_TRUE(assessed.back().Rates) << "an error page is read as any other";
  const std::string office(kOffices[0].Key), third(kOffices[2 % kOffices.size()].Key);
  auto d = [](const char* text) { return DecimalOf(text); };
  const struct {
    Thresholds T;
    std::vector<std::string> Met;
  } cases[] = {
      {{std::nullopt, std::nullopt}, {}},
      {{d("4.25"), std::nullopt}, {office + " buys at 4.260, above 4.25"}},
      {{d("4.26"), std::nullopt}, {}},                                        // above, not at
      {{std::nullopt, d("4.31")}, {third + " sells at 4.3068, below 4.31"}},  // not "at 4.307"
      {{std::nullopt, d("4.3068")}, {}},
      // Quotations of 0, -1 and 4,31e-1 and an error page's 1.0 are no rates: none meets it.
      {{std::nullopt, d("4")}, {}},
      {{d("4"), d("4.31")},
       {office + " buys at 4.260, above 4", third + " buys at 4.2468, above 4",
        third + " sells at 4.3068, below 4.31"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> met;
    for (const Crossing& m : MetThresholds(assessed, c.T)) met.push_back(SentenceOf(m, false));
    EXPECT_EQ(met, c.Met);
  }

  // A crossing is told once, until the rate goes back and crosses again.
  const std::vector<const OfficeFacts*> one = {&kOffices[1]};
  WatchState state = NewWatchState(one, std::vector<std::string>{"EUR"});
  const Thresholds t{std::nullopt, d("4.30")};
  auto sells = [&](double sell) {
    std::vector<Reading> r = ReadingsOf({Failed(), Rates(4.2, sell)});
    return Arrive(state, 0, {r[1]}, t, std::nullopt);
  };
  EXPECT_EQ(sells(4.29).Crossed.size(), 1u);
  const WatchStep again = sells(4.28);
  EXPECT_TRUE(again.Crossed.empty());
  EXPECT_EQ(again.Met.size(), 1u);
  EXPECT_TRUE(sells(4.31).Met.empty());
  EXPECT_EQ(sells(4.295).Crossed.size(), 1u);
}

// A watch at a short interval goes on only while every office is reached at a loopback address:
// decided by the address connected to, not by the host's name ("localhost." is asked of DNS).
TEST(Watch, AShortIntervalEndsWhenAnOfficeIsReachedElsewhere) {
  Command c =
      ParseCommandLine(std::vector<std::string>{"watch", "EUR", "--every", "10s"}, Clock::now())
          .Value;
  std::vector<Reading> readings = ReadingsOf({Rates(4.26, 4.31), Rates(4.25, 4.30)});
  EXPECT_EQ(LeftThisMachine(c, readings), std::nullopt);
  readings[1].LeftThisMachine = true;
  EXPECT_EQ(LeftThisMachine(c, readings),
            "--every 10s is too short: the offices are small businesses, so a watch reads them at "
            "most once every 1m (" +
                std::string(readings[1].Office->Key) +
                " was read at an address that is not this machine's, whatever its host's name)");
  c.Every = kShortestEvery;
  EXPECT_EQ(LeftThisMachine(c, readings), std::nullopt) << "a watch once a minute may";
}

TEST(Watch, ReadsOnlyOfficesOnThisMachineMoreOftenThanAMinute) {
  // Only the host decides. Port, user name, password, letter case and a final dot make no
  // difference, and any address that starts with 127 counts as here. A local address before the
  // "@", in the query or as the start of a longer name does not.
  const struct {
    const char* Url;
    bool Here;
  } urls[] = {
      {"http://127.0.0.1:8080/", true},
      {"https://localhost:8443", true},
      {"https://LOCALHOST./tabela.htm", true},
      {"http://[::1]:8080/", true},
      {"http://127.1.2.3/", true},
      {"http://user:pw@127.0.0.1/", true},
      {"https://kantor.example/", false},
      {"http://127.0.0.1.example.com/", false},
      {"http://localhost.example.com/", false},
      {"http://127.0.0.1@example.com/", false},
      {"http://example.com/?next=http://127.0.0.1/", false},
      {"http://128.0.0.1/", false},
      {"http://[::2]/", false},
  };
  for (const auto& u : urls) EXPECT_EQ(OnThisMachine(u.Url), u.Here) << u.Url;

  utilities::OfficeUrls here, elsewhere;
  for (const OfficeFacts& o : kOffices) {
    // The office's Url is a pointer to a member, so this fills the one field of OfficeUrls that
    // belongs to that office.
    here.*o.Url = std::string(o.Scheme) + "://127.0.0.1:8080" + std::string(o.Path);
    elsewhere.*o.Url = here.*o.Url;
  }
  // Comes after the loop so that it replaces the local address: the last office is now the only
  // one elsewhere, and the message below has to name it.
  elsewhere.*kOffices.back().Url = "https://" + std::string(kOffices.back().DefaultHost);
  // No --office is given, so the command covers the whole table, the last office included.
  Command c =
      ParseCommandLine(std::vector<std::string>{"watch", "EUR", "--every", "10s"}, Clock::now())
          .Value;
  EXPECT_EQ(TooShortInterval(c, here), std::nullopt);
  EXPECT_EQ(TooShortInterval(c, elsewhere),
            "--every 10s is too short: the offices are small businesses, so a watch reads them at "
            "most once every 1m (" +
                std::string(kOffices.back().Key) + " is not on this machine)");
  // Leaves out the one office that is elsewhere, so the same 10 seconds are allowed: only the
  // offices that the command reads count.
  c.Offices = {&kOffices[0]};
  EXPECT_EQ(TooShortInterval(c, elsewhere), std::nullopt) << "it reads only an office here";
  c.Offices = {&kOffices.back()};
  // The limit itself is allowed, even for an office elsewhere; only a shorter interval is refused.
  c.Every = kShortestEvery;
  EXPECT_EQ(TooShortInterval(c, elsewhere), std::nullopt);
}

}  // namespace
}  // namespace ravo::rates
