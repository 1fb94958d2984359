// The arithmetic of the ratio measurements: one run's figures as the probe prints them, medians
// and quartiles, the rounds' own ratios and differences, and the medians that a run saves for a
// later one to compare with.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravo::bench {

// The numbers of one line of "key=value" pairs ("first_frame_ms=312.5 vmhwm_kb=40312"); words
// that are not such a pair are skipped.
std::map<std::string, double> ParseRunLine(std::string_view line);

// The values of `key` in each of `lines` that has it, in order.
std::vector<double> ValuesOf(const std::vector<std::map<std::string, double>>& lines,
                             const std::string& key);

struct Spread {
  double Median = 0, Low = 0, High = 0;  // Low and High: the first and third quartiles
};

// The median and the quartiles, each interpolated linearly between the two nearest values of the
// sorted list; none for an empty list.
std::optional<Spread> SpreadOf(std::vector<double> values);

// Round by round a[i] / b[i] and a[i] - b[i], as far as both lists reach.
std::vector<double> RatiosOf(const std::vector<double>& a, const std::vector<double>& b);
std::vector<double> DifferencesOf(const std::vector<double>& a, const std::vector<double>& b);

// Six significant digits, as a saved figure and a raw median are written ("312.5", "40312").
std::string Significant(double v);
// `digits` decimals.
std::string Fixed(double v, int digits);

// Saved medians: one "name value" a line, sorted by name; reading skips lines that are not.
std::string SavedText(const std::map<std::string, double>& medians);
std::map<std::string, double> ParseSaved(std::string_view text);

}  // namespace ravo::bench
