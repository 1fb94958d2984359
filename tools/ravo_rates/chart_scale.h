// The chart's scales, data in and data out: which readings the złoty axis shows and what it
// spans, where a time and a value fall in the plot, and the ticks of both axes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "chart.h"

namespace ravo::rates {

// Which side of a reading the złoty axis leaves out, as bits of ChartRange::Outside.
inline constexpr uint8_t kBuyOutside = 1, kSellOutside = 2;

// What the axes span. The złoty axis is robust: one reading far from the rest (a quotation that
// is a rate, but a misprint) must not flatten every line. Every buy and sell of every office
// counts; a value beyond the middle half of them by more than kFence times that half's height
// (or kLeastSpread of the middle value, for rates that barely move) is far; a run of an office's
// far readings on one side is left out when it is short: at most kShortRun readings, or a
// hundredth of the office's, in the middle of its history, and at most kShortRun at its end (a
// new level shows as soon as it lasts). An office's readings that are all far are its level,
// and stay. The axis then spans the readings that stay, with a margin; a reading left out that
// falls within it after all is drawn as any other.
struct ChartRange {
  int64_t From = 0, To = 0;  // the first and the last reading's time, an hour apart at least
  double Low = 0, High = 0;  // the values at the plot's bottom and top
  // Per series, per point: the sides left out (kBuyOutside, kSellOutside).
  std::vector<std::vector<uint8_t>> Outside;
};
inline constexpr double kFence = 1.5;
inline constexpr double kLeastSpread = 0.002;
inline constexpr size_t kShortRun = 3;
ChartRange RangeOf(const ChartData& data);

// The plot's rectangle in pixels, and the range it shows. The times keep `Inset` pixels from
// the left and right edges, so that the first and the newest reading are drawn whole.
struct ChartFrame {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  double Inset = 0;
  int64_t From = 0, To = 0;
  double Low = 0, High = 0;
};
double XOf(const ChartFrame& frame, int64_t at);
double YOf(const ChartFrame& frame, double value);

// Value ticks in [low, high]: steps of 1, 2, 2.5 or 5 times a power of ten, the first that puts
// at most `most` ticks there, each labelled with the decimals that the step needs.
struct ValueTick {
  double At = 0;
  std::string Label;
};
std::vector<ValueTick> ValueTicksOf(double low, double high, int most);

// Time ticks in [from, to] on local midnights, whole hours or the first of a month, at most
// `most` of them, each with its label, and the day that ticks within one day lie in (their
// labels then tell only the time, and the caption under them names the day).
struct TimeTick {
  int64_t At = 0;
  std::string Label;
};
struct TimeTicks {
  std::vector<TimeTick> Ticks;
  std::string Day;  // "2026-01-05"; empty when the labels tell the dates
};
TimeTicks TimeTicksOf(int64_t from, int64_t to, int most);

// The typical time between two readings of a series, to tell a gap in the watching from the
// usual step: 0 for fewer than two readings.
int64_t MedianStep(std::span<const ChartPoint> points);

}  // namespace ravo::rates
