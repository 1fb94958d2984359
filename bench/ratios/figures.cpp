/*
 * Turns printed figures into numbers, reduces them to medians, quartiles and paired results, and
 * writes medians as text that it can read back. Both parsers split with WordsOf and take a value
 * only through NumberOf, so a malformed entry drops out without an error. Nothing is kept between
 * calls.
 */
#include "figures.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

namespace ravo::bench {

namespace {

// The number must fill the whole text: "312.5" passes, while "312.5ms" stops early and gives none.
std::optional<double> NumberOf(std::string_view text) {
  double v = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, v);
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return v;
}

// The words are views into `text`, so its characters must outlive them.
std::vector<std::string_view> WordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// The value at `p` (0 to 1) of sorted values, between the two nearest ones.
double At(const std::vector<double>& sorted, double p) {
  // The list must not be empty, or size() - 1 would wrap around; SpreadOf checks that first. For
  // 10, 20, 40, 80 and p = 0.25, i is 0.75 and the result 17.5.
  const double i = p * static_cast<double>(sorted.size() - 1);
  const size_t f = static_cast<size_t>(i);
  const double next = f + 1 < sorted.size() ? sorted[f + 1] : sorted[f];
  return sorted[f] + (i - static_cast<double>(f)) * (next - sorted[f]);
}

}  // namespace

std::map<std::string, double> ParseRunLine(std::string_view line) {
  std::map<std::string, double> figures;
  for (const std::string_view word : WordsOf(line)) {
    const size_t eq = word.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    // A key that occurs twice keeps its last number.
    if (const auto v = NumberOf(word.substr(eq + 1))) figures[std::string(word.substr(0, eq))] = *v;
  }
  return figures;
}

std::vector<double> ValuesOf(const std::vector<std::map<std::string, double>>& lines,
                             const std::string& key) {
  // A line without the key leaves no gap, so later values move up; RatiosOf and DifferencesOf pair
  // purely by position.
  std::vector<double> values;
  for (const auto& line : lines)
    if (const auto it = line.find(key); it != line.end()) values.push_back(it->second);
  return values;
}

std::optional<Spread> SpreadOf(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  return Spread{At(values, 0.5), At(values, 0.25), At(values, 0.75)};
}

std::vector<double> RatiosOf(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) out.push_back(a[i] / b[i]);
  return out;
}

std::vector<double> DifferencesOf(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) out.push_back(a[i] - b[i]);
  return out;
}

std::string Significant(double v) {
  char text[64];
  // Large values get an exponent, 1234567 becoming 1.23457e+06, which NumberOf still reads.
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::string Fixed(double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

std::string SavedText(const std::map<std::string, double>& medians) {
  std::string text;
  for (const auto& [name, value] : medians) text += name + " " + Significant(value) + "\n";
  return text;
}

std::map<std::string, double> ParseSaved(std::string_view text) {
  std::map<std::string, double> saved;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string_view> words = WordsOf(line);
    // A name containing a space would make three words here, so saved names must be single words.
    if (words.size() != 2) continue;
    if (const auto v = NumberOf(words[1])) saved[std::string(words[0])] = *v;
  }
  return saved;
}

}  // namespace ravo::bench
