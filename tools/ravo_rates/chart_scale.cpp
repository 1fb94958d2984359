/*
 * Turns readings into what the axes need: the spans of time and value, pixel positions and
 * labelled ticks. RangeOf samples the values, sets fences from their quartiles, has MarkShortRuns
 * flag brief excursions, spans what is left and then clears the flags of values that the widened
 * axis covers after all. XOf and YOf map into a frame and divide by its spans, which RangeOf keeps
 * above zero. The tick functions choose a round step first and then place ticks on its multiples,
 * those of time counted from local midnights or months.
 */
#include "chart_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>

#include "times.h"

namespace ravo::rates {
namespace {

constexpr int64_t kMinute = 60'000;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

// Fewer values than this have no middle half to speak of: none of them is far.
constexpr size_t kLeastValuesToJudge = 8;
// The middle half is judged from at most about this many readings, evenly spread through each
// office's: as good a yardstick of what is far as all of a year's, and no copy of them all.
constexpr size_t kMostReadingsToJudge = 32768;

// The value below which a share `q` of `values` lies; reorders them.
double Quantile(std::vector<double>& values, double q) {
  // Rounds the position down and does not interpolate: of 9 values, q = 0.25 gives index 2, the
  // third smallest. `values` must not be empty, or size() - 1 wraps around.
  const auto at = static_cast<std::ptrdiff_t>(q * double(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + at, values.end());
  return values[static_cast<size_t>(at)];
}

// Marks the short runs of far values of one side of one series (ChartRange).
void MarkShortRuns(std::span<const ChartPoint> points, double ChartPoint::*side, uint8_t bit,
                   double low, double high, std::vector<uint8_t>& outside) {
  const size_t n = points.size();
  // With 1000 readings a run of up to 10 is short; with 250 the hundredth is 2, so kShortRun's 3
  // holds.
  const size_t shortInside = std::max(kShortRun, n / 100);
  size_t i = 0;
  while (i < n) {
    const double v = points[i].*side;
    if (v >= low && v <= high) {
      ++i;
      continue;
    }
    // The loop below negates the test above exactly, so `end` passes `i` at least once, even for a
    // NaN, and the outer loop cannot stall.
    size_t end = i;
    while (end < n && !(points[end].*side >= low && points[end].*side <= high)) ++end;
    const size_t length = end - i;
    const bool whole = length == n;
    // Of 1000 readings, 8 far ones in the middle are left out, but 4 at the end stay. A run at the
    // very start is judged as one in the middle.
    const bool isShort = end == n ? length <= kShortRun : length <= shortInside;
    if (!whole && isShort)
      for (size_t k = i; k < end; ++k) outside[k] |= bit;
    i = end;
  }
}

// The local calendar fields of a time in milliseconds, rounded down to its second.
std::tm LocalOfMillis(int64_t millis) {
  // Division truncates towards zero, so times before 1970 need one second less: -1500 gives -1 - 1
  // = -2.
  return LocalOf(static_cast<std::time_t>(millis / 1000 - (millis % 1000 < 0)));
}

int64_t MillisOfLocal(std::tm local) {
  // Lets mktime find out whether summer time applies on that date. It also normalises fields out
  // of range, such as month 14 or day 40, which TickTimes relies on.
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local)) * 1000;
}

std::string Formatted(int64_t millis, const char* format) {
  const std::tm local = LocalOfMillis(millis);
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// A step between time ticks: a length, or a number of calendar months.
struct TimeStep {
  int64_t Length = 0;
  int Months = 0;
};

// Ascending, because TimeStepFor takes the first step that fits. A row sets either the length or
// the months, and a zero length marks a calendar step.
constexpr TimeStep kTimeSteps[] = {{1000, 0},
                                   {5000, 0},
                                   {10'000, 0},
                                   {15'000, 0},
                                   {30'000, 0},
                                   {kMinute, 0},
                                   {2 * kMinute, 0},
                                   {5 * kMinute, 0},
                                   {10 * kMinute, 0},
                                   {15 * kMinute, 0},
                                   {30 * kMinute, 0},
                                   {kHour, 0},
                                   {2 * kHour, 0},
                                   {3 * kHour, 0},
                                   {6 * kHour, 0},
                                   {12 * kHour, 0},
                                   {kDay, 0},
                                   {2 * kDay, 0},
                                   {7 * kDay, 0},
                                   {14 * kDay, 0},
                                   {0, 1},
                                   {0, 2},
                                   {0, 3},
                                   {0, 6},
                                   {0, 12},
                                   {0, 24},
                                   {0, 60},
                                   {0, 120}};

TimeStep TimeStepFor(int64_t range, int most) {
  for (const TimeStep& s : kTimeSteps) {
    // A month counts as 30 days here, only to choose the step. For 24 hours and `most` = 6, three
    // hours give 8 and are passed over; six hours give 4 and are taken.
    const int64_t length = s.Length ? s.Length : int64_t{s.Months} * 30 * kDay;
    if (range / length <= most) return s;
  }
  return kTimeSteps[std::size(kTimeSteps) - 1];
}

// The tick times in [from, to] for `step`.
std::vector<int64_t> TickTimes(int64_t from, int64_t to, TimeStep step) {
  std::vector<int64_t> ticks;
  std::tm start = LocalOfMillis(from);
  start.tm_sec = start.tm_min = start.tm_hour = 0;
  if (step.Months || step.Length >= kDay) {
    // Calendar steps: the first of a month, or midnights, as the local calendar has them.
    if (step.Months) {
      start.tm_mday = 1;
      // Aligns the first month to the step within its year: for quarters, May (4) goes back by 4 %
      // 3 = 1 to April. Steps of a year or more start in January.
      start.tm_mon -= start.tm_mon % std::min(step.Months, 12);
    }
    const int days = step.Months ? 0 : static_cast<int>(step.Length / kDay);
    // Each tick is worked out from `start` through the calendar, not by adding 24 hours, so ticks
    // stay on midnight when the clocks change. The first can fall before `from` and is then
    // skipped.
    for (int i = 0; i < 1000; ++i) {
      std::tm t = start;
      t.tm_mon += i * step.Months;
      t.tm_mday += i * days;
      const int64_t at = MillisOfLocal(t);
      if (at > to) break;
      if (at >= from) ticks.push_back(at);
    }
    return ticks;
  }
  const int64_t midnight = MillisOfLocal(start);
  // Rounds up to the first multiple of the step since midnight: from 10:20 with half-hour steps,
  // (620 + 29) / 30 = 21 steps, which is 10:30.
  int64_t at = midnight + (from - midnight + step.Length - 1) / step.Length * step.Length;
  for (; at <= to && ticks.size() < 1000; at += step.Length) ticks.push_back(at);
  return ticks;
}

std::string TimeLabel(int64_t at, TimeStep step, bool severalDays) {
  // Must come first: a month step has a zero length and would pass for one of seconds below.
  if (step.Months) return Formatted(at, step.Months >= 12 ? "%Y" : "%Y-%m");
  if (step.Length >= kDay) return Formatted(at, "%Y-%m-%d");
  if (step.Length < kMinute) return Formatted(at, severalDays ? "%m-%d %H:%M:%S" : "%H:%M:%S");
  return Formatted(at, severalDays ? "%m-%d %H:%M" : "%H:%M");
}

}  // namespace

ChartRange RangeOf(const ChartData& data) {
  ChartRange r;
  size_t readings = 0;
  for (const ChartSeries& s : data.Series) readings += s.Points.size();
  // 100,000 readings give a stride of 3, so about 33,000 of them are judged, each with two values.
  const size_t stride = std::max<size_t>(1, readings / kMostReadingsToJudge);
  std::vector<double> values;
  values.reserve(2 * (readings / stride + data.Series.size()));
  bool any = false;
  for (const ChartSeries& s : data.Series) {
    // Made for every series, even when too few values are there to judge, because the loops below
    // index it by series and reading.
    r.Outside.emplace_back(s.Points.size(), 0);
    for (size_t k = 0; k < s.Points.size(); ++k) {
      const ChartPoint& p = s.Points[k];
      r.From = any ? std::min(r.From, p.At) : p.At;
      r.To = any ? std::max(r.To, p.At) : p.At;
      any = true;
      // Only the values are sampled. The times above come from every reading, so the axis reaches
      // the true first and last.
      if (k % stride != 0) continue;
      values.push_back(p.Buy);
      values.push_back(p.Sell);
    }
  }
  // One single time, or no reading, would make XOf divide by zero.
  if (r.To == r.From) {
    r.From -= kHour;
    r.To += kHour;
  }
  if (values.size() >= kLeastValuesToJudge) {
    const double q1 = Quantile(values, 0.25), q3 = Quantile(values, 0.75);
    const double middle = Quantile(values, 0.5);
    // Quartiles of 4.20 and 4.24 give a height of 0.04 and fences at 4.14 and 4.30. The floor by
    // the middle value keeps nearly constant rates from having every small move judged far.
    const double height = std::max(q3 - q1, std::abs(middle) * kLeastSpread);
    const double low = q1 - kFence * height, high = q3 + kFence * height;
    for (size_t i = 0; i < data.Series.size(); ++i) {
      MarkShortRuns(data.Series[i].Points, &ChartPoint::Buy, kBuyOutside, low, high, r.Outside[i]);
      MarkShortRuns(data.Series[i].Points, &ChartPoint::Sell, kSellOutside, low, high,
                    r.Outside[i]);
    }
  }
  bool shown = false;
  for (size_t i = 0; i < data.Series.size(); ++i)
    for (size_t k = 0; k < data.Series[i].Points.size(); ++k) {
      const ChartPoint& p = data.Series[i].Points[k];
      for (const auto& [value, bit] : {std::pair{p.Buy, kBuyOutside}, {p.Sell, kSellOutside}}) {
        if (r.Outside[i][k] & bit) continue;
        r.Low = shown ? std::min(r.Low, value) : value;
        r.High = shown ? std::max(r.High, value) : value;
        shown = true;
      }
    }
  // A margin above and below the lines; a flat history gets a span around its one value.
  const double span = r.High - r.Low;
  // A flat 4.00 gets 0.02 on each side. The 0.001 keeps the span above zero even around 0, as YOf
  // divides by it.
  const double margin = span > 0 ? span * 0.08 : std::max(std::abs(r.High) * 0.005, 0.001);
  r.Low -= margin;
  r.High += margin;
  // A reading left out that the axis shows anyway is drawn as any other.
  for (size_t i = 0; i < data.Series.size(); ++i)
    for (size_t k = 0; k < data.Series[i].Points.size(); ++k) {
      const ChartPoint& p = data.Series[i].Points[k];
      // Done after the margin, and the axis is not widened again: if 4.10 to 4.20 stayed, it ends
      // at 4.208, and a 4.205 left out before is shown.
      if (p.Buy >= r.Low && p.Buy <= r.High) r.Outside[i][k] &= ~kBuyOutside;
      if (p.Sell >= r.Low && p.Sell <= r.High) r.Outside[i][k] &= ~kSellOutside;
    }
  return r;
}

double XOf(const ChartFrame& f, int64_t at) {
  const double width = f.Right - f.Left - 2 * f.Inset;
  return f.Left + f.Inset +
         width * static_cast<double>(at - f.From) / static_cast<double>(f.To - f.From);
}

// Pixels grow downwards, so `Low` lands on Bottom. Nothing is clamped: a value beyond the axis
// gets a position outside the plot.
double YOf(const ChartFrame& f, double value) {
  return f.Bottom - (f.Bottom - f.Top) * (value - f.Low) / (f.High - f.Low);
}

// Needs `high` above `low` for the logarithm. From 4.092 to 4.208 with `most` = 5, the rough step
// 0.0232 becomes 0.025, and the ticks run from 4.100 to 4.200 with three decimals.
std::vector<ValueTick> ValueTicksOf(double low, double high, int most) {
  const double rough = (high - low) / std::max(1, most);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  // Stays when even 5 powers are too small: a rough step of 0.07 gives 0.1.
  double step = 10 * power;
  for (const double m : {1.0, 2.0, 2.5, 5.0})
    if (m * power >= rough) {
      step = m * power;
      break;
    }
  int decimals = 0;
  while (decimals < 6 && std::abs(step * std::pow(10.0, decimals) -
                                  std::round(step * std::pow(10.0, decimals))) > 1e-9)
    ++decimals;
  std::vector<ValueTick> ticks;
  // Counted, not summed: a sum of steps drifts.
  const double first = std::ceil(low / step);
  for (int i = 0; i <= most + 1; ++i) {
    const double v = (first + i) * step;
    // The small tolerance keeps a tick that rounding has pushed just past `high`.
    if (v > high + step * 1e-6) break;
    char label[64];
    std::snprintf(label, sizeof label, "%.*f", decimals, v);
    ticks.push_back({v, label});
  }
  return ticks;
}

TimeTicks TimeTicksOf(int64_t from, int64_t to, int most) {
  const TimeStep step = TimeStepFor(to - from, most);
  const bool severalDays = Formatted(from, "%Y-%m-%d") != Formatted(to, "%Y-%m-%d");
  TimeTicks out;
  for (const int64_t at : TickTimes(from, to, step))
    out.Ticks.push_back({at, TimeLabel(at, step, severalDays)});
  // Set exactly when TimeLabel leaves out the date, so the day is not lost.
  if (step.Length && step.Length < kDay && !severalDays) out.Day = Formatted(from, "%Y-%m-%d");
  return out;
}

// The median ignores a long pause that would stretch a mean: steps of 10 s, 10 s and 1 h give 10
// s. Of an even number of steps it takes the upper middle one. The points are expected in time
// order.
int64_t MedianStep(std::span<const ChartPoint> points) {
  if (points.size() < 2) return 0;
  std::vector<int64_t> steps(points.size() - 1);
  for (size_t i = 1; i < points.size(); ++i) steps[i - 1] = points[i].At - points[i - 1].At;
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2),
                   steps.end());
  return steps[steps.size() / 2];
}

}  // namespace ravo::rates
