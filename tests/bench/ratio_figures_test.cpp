// The ratio measurements' arithmetic and report: what a shell and awk used to compute, so that
// saved runs and the figures stay comparable.
#include <gtest/gtest.h>

#include "figures.h"
#include "report.h"

namespace ravo::bench {
namespace {

TEST(RatioFigures, MedianAndQuartilesInterpolateBetweenTheNearestValues) {
  struct Case {
    std::vector<double> Values;
    double Median, Low, High;
  };
  const Case cases[] = {
      {{7}, 7, 7, 7},
      {{5, 1, 3}, 3, 2, 4},
      {{4, 1, 3, 2}, 2.5, 1.75, 3.25},
      {{10, 0, 0, 0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<Spread> s = SpreadOf(c.Values);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->Median, c.Median);
    EXPECT_DOUBLE_EQ(s->Low, c.Low);
    EXPECT_DOUBLE_EQ(s->High, c.High);
  }
  EXPECT_FALSE(SpreadOf({}));
}

TEST(RatioFigures, RunLinesGiveEachKeysValuesAndRoundsPairUp) {
  const std::vector<std::map<std::string, double>> runs = {
      ParseRunLine("first_frame_ms=120.5 vmhwm_kb=20012 note cpu=x"),
      ParseRunLine("wall_ms=3\n"),
      ParseRunLine("first_frame_ms=99 vmhwm_kb=19000"),
  };
  EXPECT_EQ(ValuesOf(runs, "first_frame_ms"), (std::vector<double>{120.5, 99}));
  EXPECT_EQ(ValuesOf(runs, "cpu"), std::vector<double>{});
  EXPECT_EQ(RatiosOf({6, 9, 1}, {3, 3}), (std::vector<double>{2, 3}));
  EXPECT_EQ(DifferencesOf({6, 9}, {3, 10}), (std::vector<double>{3, -1}));
}

TEST(RatioFigures, ASavedRunReadsBackAsItWasWritten) {
  const std::map<std::string, double> medians = {
      {"ratio_start", 1.0625}, {"extra_hwm_kb", 7065.5}, {"screen_steady_cpu", 0.272345}};
  const std::string text = SavedText(medians);
  EXPECT_EQ(text, "extra_hwm_kb 7065.5\nratio_start 1.0625\nscreen_steady_cpu 0.272345\n");
  EXPECT_EQ(ParseSaved(text + "a line of words\nhalf\n"), medians);
}

// Every figure the report reads, from one made-up run.
RatioFigures MadeUpRun() {
  RatioFigures f;
  for (const char* name :
       {"start_ravo",         "start_bare",       "hwm_ravo",          "hwm_bare",
        "rss_ravo",           "rss_bare",         "faults_ravo",       "faults_bare",
        "cpu_ravo",           "cpu_bare",         "rates_120k",        "curl_120k",
        "pup_120k",           "rates_5m",         "node_5m",           "pup_5m",
        "cpu_rates_120k",     "cpu_pup_120k",     "cpu_rates_5m",      "cpu_pup_5m",
        "maxrss_rates_5m",    "maxrss_pup_5m",    "parse_120k",        "parse_5m",
        "start_ravo_wl",      "start_bare_wl",    "hwm_ravo_wl",       "hwm_bare_wl",
        "rss_ravo_wl",        "cpu_ravo_wl",      "screen_first",      "screen_steady",
        "screen_steady_bars", "screen_first_cpu", "screen_steady_cpu", "screen_steady_bars_cpu"})
    f.Medians[name] = 1;
  for (const char* name : kPairResults) {
    f.Medians[name] = 1;
    f.Quartiles[name] = {1, 1, 1};
  }
  return f;
}

// The line of the table that starts with `figure`.
std::string RowOf(const std::string& report, const std::string& figure) {
  const size_t at = report.find("\n" + figure);
  if (at == std::string::npos) return "";
  return report.substr(at + 1, report.find('\n', at + 1) - at - 1);
}

TEST(RatioReport, JudgesEachTargetAndShowsTheSavedRunBesideIt) {
  RatioFigures f = MadeUpRun();
  f.Medians["start_ravo"] = 312.5, f.Medians["start_bare"] = 250;
  f.Medians["ratio_start"] = 1.25, f.Quartiles["ratio_start"] = {1.25, 1.1, 1.3};
  f.Medians["extra_hwm_kb"] = 12 * 1024;
  f.Medians["ratio_page"] = 3.4;
  f.Medians["screen_steady_cpu"] = 0.5;
  const std::string report = RatioReport(f, {{"ratio_start", 1.1}, {"screen_steady_cpu", 0.4}});

  EXPECT_EQ(RowOf(report, "exec to first frame, ms (bare window)"),
            "exec to first frame, ms (bare window)     312.5       250     1.25x     1.10..1.30x "
            "   <= 1.2x  NOT met  before 1.10x");
  EXPECT_NE(RowOf(report, "VmHWM after first frame, MB (bare)").find("+12.0"), std::string::npos);
  EXPECT_NE(RowOf(report, "VmHWM after first frame, MB (bare)").find(" met "), std::string::npos);
  EXPECT_NE(RowOf(report, "ravo-rates 5 MB page, ms (node)").find(">= 3.5x  NOT met"),
            std::string::npos);
  // Steady frames: judged on CPU time against the saved run's, within 5 %.
  const std::string steady = RowOf(report, "bench_screen steady frame, ms");
  EXPECT_NE(steady.find("1.25x CPU"), std::string::npos) << steady;
  EXPECT_NE(steady.find("NOT met"), std::string::npos) << steady;
  EXPECT_NE(RowOf(report, "bench_screen steady frame, bars, ms").find("(no --before)"),
            std::string::npos);
}

}  // namespace
}  // namespace ravo::bench
