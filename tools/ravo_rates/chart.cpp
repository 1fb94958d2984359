/*
 * Draws buy and sell readings over time with cairo and writes the chart as SVG or PNG. DrawChart
 * makes sure there is something to draw, loads the font, opens a temporary file beside the target,
 * runs the same drawing code on either kind of surface and renames the file into place at the end.
 * One ChartFrame, worked out from all the series, holds the plot's rectangle and its ranges; grid,
 * ticks and lines are placed through it with XOf and YOf, so they agree. Times are in
 * milliseconds, and ticks and labels are worked out in local time.
 */
#include "chart.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <numbers>
#include <system_error>

#include "ravo/reading_data/readers.h"
#include "times.h"
#include "toolkit/shaper.h"
#include "toolkit/text_raster.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ravo::rates {
namespace {

using toolkit::Color;

constexpr Color kBackground{255, 255, 255, 255};
constexpr Color kInk{33, 33, 33, 255};
constexpr Color kMuted{110, 110, 110, 255};
constexpr Color kGrid{225, 225, 225, 255};

constexpr int kTitlePx = 26;
constexpr int kLabelPx = 15;
constexpr double kLineWidth = 2;
// Nine pixels drawn, five left out. The legend uses the same pattern, so its sell sample looks
// like the sell lines.
constexpr double kSellDash[] = {9, 5};
constexpr char kFontPath[] = "fonts/Kanit-Regular.ttf";

// In milliseconds and 64 bits wide: the longest step below, 120 months of 30 days, is
// 311,040,000,000, far beyond 32 bits.
constexpr int64_t kMinute = 60'000;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

// Okabe and Ito's colours, which stay apart for people who tell red from green poorly.
constexpr Color kOfficeColours[] = {{0, 114, 178, 255},   {213, 94, 0, 255},   {0, 158, 115, 255},
                                    {204, 121, 167, 255}, {86, 180, 233, 255}, {230, 159, 0, 255},
                                    {0, 0, 0, 255}};

// Cairo takes each channel from 0 to 1, the toolkit's colour holds 0 to 255.
void SetColour(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
}

// The local calendar fields of a time in milliseconds, rounded down to its second.
std::tm LocalOfMillis(int64_t millis) {
  // Division cuts towards zero, so times before 1970 need one second less: -1500 gives -1 with
  // remainder -500, and so -2.
  return LocalOf(static_cast<std::time_t>(millis / 1000 - (millis % 1000 < 0)));
}

// mktime brings fields that are out of range back into the calendar, which TimeTicks relies on
// when it adds days or months. With tm_isdst at -1 it finds out itself whether summer time holds
// on that date.
int64_t MillisOfLocal(std::tm local) {
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local)) * 1000;
}

// The result has to fit in 63 characters, or strftime leaves the buffer's contents unspecified.
// The formats used here stay far below that.
std::string Formatted(int64_t millis, const char* format) {
  const std::tm local = LocalOfMillis(millis);
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// Texts, set with the program's font.
struct Typesetter {
  // The same shaper measures and draws, so the widths used for the legend match what is painted.
  std::shared_ptr<toolkit::TextShaper> Shaper;
};

// Run before the output file is opened, so a font that cannot be loaded leaves no file behind.
base::Result<Typesetter> NewTypesetter() {
  base::Result<std::span<const uint8_t>> bytes = reading_data::GetFont(kFontPath);
  if (!bytes.Ok())
    return {{}, base::WrapFailure("cannot draw the chart's texts: %w", *bytes.Error)};
  base::Result<toolkit::FontFace> face = toolkit::ParseLastingFace(bytes.Value);
  if (!face.Ok()) return {{}, base::WrapFailure("cannot draw the chart's texts: %w", *face.Error)};
  toolkit::FontCollection faces;
  faces.push_back({{"", toolkit::FontStyle::Regular, toolkit::weight::kNormal}, face.Value});
  return {{toolkit::NewShaper(std::move(faces))}, std::nullopt};
}

enum class Align { Start, Middle, End };

// MaxWidth is about a million pixels, so that the text stays on one line. DrawText must use the
// same parameters, or the legend's entries would overlap or drift apart.
double WidthOfText(Typesetter& t, std::string_view text, int sizePx) {
  toolkit::TextParams p;
  p.SizePx = sizePx;
  p.MaxWidth = 1 << 20;
  return toolkit::LayoutText(*t.Shaper, text, p).Width;
}

// Draws `text` on one line with its baseline at `y`, starting, centred or ending at `x`.
void DrawText(cairo_t* cr, Typesetter& t, std::string_view text, int sizePx, double x, double y,
              Align align, Color colour) {
  toolkit::TextParams p;
  p.SizePx = sizePx;
  p.MaxWidth = 1 << 20;
  const toolkit::TextLayout layout = toolkit::LayoutText(*t.Shaper, text, p);
  // Nothing to paint for an empty text, and Lines[0] below needs at least one line.
  if (layout.Glyphs.empty() || layout.Lines.empty()) return;
  // For a text 50 wide at x = 100 the left edge is 100, 75 or 50 for Start, Middle and End.
  double left = x;
  if (align == Align::Middle) left = x - layout.Width / 2.0;
  if (align == Align::End) left = x - layout.Width;
  // The glyphs are placed from the top of the layout, so the baseline's depth is taken off `y`:
  // with y = 40 and a baseline 20 down, the origin is at 20. Both coordinates are rounded first,
  // so texts of one size sit alike on the pixel grid.
  toolkit::OpGlyphs op{toolkit::CairoFace(t.Shaper->Faces[layout.Face].Face),
                       static_cast<float>(sizePx),
                       {static_cast<float>(std::round(left)),
                        static_cast<float>(std::round(y) - layout.Lines[0].BaselineY)},
                       layout.Glyphs,
                       colour};
  toolkit::PaintGlyphs(cr, op);
}

// Steps between value ticks: 1, 2, 2.5 and 5 times a power of ten, the first that puts at most
// `most` ticks over the range.
double ValueStep(double range, int most) {
  // `range` must be above zero for the logarithm, which FrameOf's margin sees to. For a range of
  // 0.1 and 8 ticks, rough is 0.0125 and power 0.01; 1 times that is too small, so the step is
  // 0.02.
  const double rough = range / std::max(1, most);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * power >= rough) return m * power;
  // A fallback for rounding: by the choice of power, ten times it already lies above rough.
  return 10 * power;
}

int DecimalsOf(double step) {
  // Counts how often the step must be multiplied by ten to be whole: 0.025 gives 3, since 25 is
  // whole and 2.5 is not. The tolerance absorbs binary rounding, and six places are the limit.
  int decimals = 0;
  while (decimals < 6 && std::abs(step * std::pow(10.0, decimals) -
                                  std::round(step * std::pow(10.0, decimals))) > 1e-9)
    ++decimals;
  return decimals;
}

// A step between time ticks: a length, or a number of calendar months.
struct TimeStep {
  // One of the two is set and the other is zero. Months stand apart because they differ in length.
  int64_t Length = 0;
  int Months = 0;
};

// Must stay in rising order, because TimeStepFor takes the first step that is long enough.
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

// A month counts as 30 days here, which is close enough for choosing. A range of 24 hours with at
// most 8 gives 12 for two hours and 8 for three, so three hours is chosen. When no step is long
// enough the ten-year one is used.
TimeStep TimeStepFor(int64_t range, int most) {
  for (const TimeStep& s : kTimeSteps) {
    const int64_t length = s.Length ? s.Length : int64_t{s.Months} * 30 * kDay;
    if (range / length <= most) return s;
  }
  return kTimeSteps[std::size(kTimeSteps) - 1];
}

// The ticks in [from, to], on local midnights, whole hours or the first of a month.
std::vector<int64_t> TimeTicks(int64_t from, int64_t to, TimeStep step) {
  std::vector<int64_t> ticks;
  std::tm start = LocalOfMillis(from);
  // All ticks are counted from the local midnight that starts the first day, at or before `from`,
  // so they fall on round times and not on the time of the first reading.
  start.tm_sec = start.tm_min = start.tm_hour = 0;
  if (step.Months) {
    start.tm_mday = 1;
    // Goes back to a month that the step divides, counted from January: with a step of 3, August
    // (7) becomes July (6). Steps of a year or more go back to January.
    start.tm_mon -= start.tm_mon % std::min(step.Months, 12);
    // Each tick is worked out afresh from `start`, so mktime's corrections do not pile up; month
    // 14 becomes March of the next year. The limit of 1000 bounds the loop.
    for (int i = 0; i < 1000; ++i) {
      std::tm t = start;
      t.tm_mon += i * step.Months;
      const int64_t at = MillisOfLocal(t);
      if (at > to) break;
      if (at >= from) ticks.push_back(at);
    }
    return ticks;
  }
  if (step.Length >= kDay) {
    // Days are added in the calendar and not as 24 hours, so the ticks stay on midnight when the
    // clocks change. From the 10th at 15:00 with a step of 2, the 10th is skipped and the 12th
    // comes first.
    const int days = static_cast<int>(step.Length / kDay);
    for (int i = 0; i < 1000; ++i) {
      std::tm t = start;
      t.tm_mday += i * days;
      const int64_t at = MillisOfLocal(t);
      if (at > to) break;
      if (at >= from) ticks.push_back(at);
    }
    return ticks;
  }
  const int64_t midnight = MillisOfLocal(start);
  // Rounds up to the next whole step after midnight: 10:20 is 620 minutes, and with a step of 180
  // (620 + 179) / 180 = 4, so the first tick is at 12:00.
  int64_t at = midnight + (from - midnight + step.Length - 1) / step.Length * step.Length;
  for (; at <= to && ticks.size() < 1000; at += step.Length) ticks.push_back(at);
  return ticks;
}

// The label is as fine as the step needs. Below a day it carries the date only when the chart
// spans several, since otherwise the caption gives it.
std::string TimeLabel(int64_t at, TimeStep step, bool severalDays) {
  if (step.Months) return Formatted(at, step.Months >= 12 ? "%Y" : "%Y-%m");
  if (step.Length >= kDay) return Formatted(at, "%Y-%m-%d");
  if (step.Length < kMinute) return Formatted(at, severalDays ? "%m-%d %H:%M:%S" : "%H:%M:%S");
  return Formatted(at, severalDays ? "%m-%d %H:%M" : "%H:%M");
}

// The typical time between two readings of a series, to tell a gap in the watching from the
// usual step.
int64_t MedianStep(std::span<const ChartPoint> points) {
  // With fewer than two readings there is no step to measure, and DrawChartOn raises the gap made
  // from this zero to 1.
  if (points.size() < 2) return 0;
  std::vector<int64_t> steps(points.size() - 1);
  // The points must be in order of time. The median is used because one long pause would pull up a
  // mean: steps of 60, 60, 60 and 900 give 60. nth_element puts just the middle one in its place,
  // which is cheaper than sorting.
  for (size_t i = 1; i < points.size(); ++i) steps[i - 1] = points[i].At - points[i - 1].At;
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2),
                   steps.end());
  return steps[steps.size() / 2];
}

// A place on the chart in pixels, as XOf and YOf give it; Y grows downwards.
struct Pt {
  double X, Y;
};

// The lines that draw one side (buy or sell) of a series. The readings that fall into one pixel
// column are drawn as one point, at their mean: a year of readings then draws as fast as a day,
// and shows how the rates moved rather than a column's every wiggle. A step longer than `gap`
// breaks the line.
std::vector<std::vector<Pt>> LinesOf(const ChartFrame& frame, const ChartSeries& series,
                                     double ChartPoint::*side, int64_t gap) {
  std::vector<std::vector<Pt>> lines;
  std::vector<Pt> line;
  struct Column {
    long X = 0;
    double Time = 0, Value = 0;  // sums, the times from the column's first reading
    int64_t First = 0;
    int Count = 0;
  };
  std::optional<Column> column;
  // Closes the open column and adds its mean to the current line; without an open column it does
  // nothing. Summing times from the first reading keeps the numbers small: readings at 0 and
  // 60,000 after it give a mean 30,000 after it.
  auto flush = [&] {
    if (!column) return;
    const double at = double(column->First) + column->Time / column->Count;
    line.push_back(
        {XOf(frame, int64_t(std::llround(at))), YOf(frame, column->Value / column->Count)});
    column.reset();
  };
  const std::span<const ChartPoint> p = series.Points;
  for (size_t i = 0; i < p.size(); ++i) {
    // The column is closed first so that it ends the old line; readings on both sides of a gap are
    // then not averaged, even within one pixel. After the move the vector has to be cleared before
    // it is used again.
    if (i > 0 && p[i].At - p[i - 1].At > gap) {
      flush();
      lines.push_back(std::move(line));
      line.clear();
    }
    // Readings at 84.1 and 84.9 both belong to column 84.
    const long x = std::lround(std::floor(XOf(frame, p[i].At)));
    if (column && column->X != x) flush();
    if (!column) column = Column{x, 0, 0, p[i].At, 0};
    column->Time += double(p[i].At - column->First);
    column->Value += p[i].*side;
    ++column->Count;
  }
  // The last column is still open when the readings run out.
  flush();
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Each line needs at least one point, which LinesOf ensures: it closes a column into a line before
// handing it over.
void StrokeLines(cairo_t* cr, const std::vector<std::vector<Pt>>& lines, Color colour,
                 bool dashed) {
  SetColour(cr, colour);
  cairo_set_line_width(cr, kLineWidth);
  // Bevelled joins: a round join is an arc at each of thousands of corners, and at this width
  // it looks the same.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // A count of zero turns dashing off, so the same call serves buy and sell.
  cairo_set_dash(cr, dashed ? kSellDash : nullptr, dashed ? 2 : 0, 0);
  for (const std::vector<Pt>& line : lines) {
    if (line.size() == 1) {
      // A lone reading: a dot.
      cairo_new_sub_path(cr);
      // A path of one point would not show as a line. The dot has a radius of 3 pixels and is
      // filled, so the dash pattern does not touch it.
      cairo_arc(cr, line[0].X, line[0].Y, kLineWidth * 1.5, 0, 2 * std::numbers::pi);
      cairo_fill(cr);
      continue;
    }
    cairo_move_to(cr, line[0].X, line[0].Y);
    for (size_t i = 1; i < line.size(); ++i) cairo_line_to(cr, line[i].X, line[i].Y);
    cairo_stroke(cr);
  }
  // The dash belongs to the context and would otherwise carry over to whatever is stroked next.
  cairo_set_dash(cr, nullptr, 0, 0);
}

// The order is the stacking: background, texts and grid, axes, and the rate lines on top. The
// background is painted because a new surface is transparent.
void DrawChartOn(cairo_t* cr, const ChartData& data, Typesetter& type, int width, int height) {
  const ChartFrame f = FrameOf(data, width, height);
  SetColour(cr, kBackground);
  cairo_paint(cr);

  // The title, and under it at the right the legend: each office's colour, then how buy and
  // sell are drawn.
  std::string title = std::string(data.Currency) + " in PLN: buy and sell per unit";
  DrawText(cr, type, title, kTitlePx, f.Left, 40, Align::Start, kInk);
  struct Entry {
    std::string Text;
    Color Colour;
    bool Dashed;
  };
  std::vector<Entry> legend;
  for (const ChartSeries& s : data.Series)
    legend.push_back({std::string(s.Office), ChartColour(s.Colour), false});
  // Grey, because these two explain solid and dashed for every office, whatever its colour.
  legend.push_back({"buy", kMuted, false});
  legend.push_back({"sell", kMuted, true});
  constexpr double kSwatch = 26, kAfterSwatch = 6, kBetween = 22;
  double legendWidth = 0;
  for (const Entry& e : legend)
    legendWidth += kSwatch + kAfterSwatch + WidthOfText(type, e.Text, kLabelPx) + kBetween;
  // The sum includes a space after the last entry, which is given back here so that the last text
  // ends at the plot's right edge. Texts 30 and 40 wide add up to 84 + 94 = 178, so the legend
  // starts 156 left of that edge.
  double x = f.Right - legendWidth + kBetween;
  const double legendY = 66;
  for (const Entry& e : legend) {
    SetColour(cr, e.Colour);
    cairo_set_line_width(cr, 3);
    cairo_set_dash(cr, e.Dashed ? kSellDash : nullptr, e.Dashed ? 2 : 0, 0);
    cairo_move_to(cr, x, legendY - 5);
    cairo_line_to(cr, x + kSwatch, legendY - 5);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    x += kSwatch + kAfterSwatch;
    DrawText(cr, type, e.Text, kLabelPx, x, legendY, Align::Start, kInk);
    x += WidthOfText(type, e.Text, kLabelPx) + kBetween;
  }

  // Value ticks with their grid lines, and the unit above them.
  const double valueStep = ValueStep(f.High - f.Low, 8);
  // Taken from the step and used for all labels, so that they have the same number of places.
  const int decimals = DecimalsOf(valueStep);
  cairo_set_line_width(cr, 1);
  // Starts at the first multiple of the step inside the range: for 4.213 and a step of 0.02 that
  // is 4.22. Repeated adding rounds a little, so the upper end has some slack to keep a tick that
  // falls on High.
  for (double v = std::ceil(f.Low / valueStep) * valueStep; v <= f.High + valueStep * 1e-6;
       v += valueStep) {
    // A line one pixel wide covers a single row of pixels when it runs through their middle, hence
    // the half; on a whole number it would blur over two.
    const double y = std::round(YOf(f, v)) + 0.5;
    SetColour(cr, kGrid);
    cairo_move_to(cr, f.Left, y);
    cairo_line_to(cr, f.Right, y);
    cairo_stroke(cr);
    char label[64];
    std::snprintf(label, sizeof label, "%.*f", decimals, v);
    DrawText(cr, type, label, kLabelPx, f.Left - 8, y + 5, Align::End, kMuted);
  }
  DrawText(cr, type, "PLN", kLabelPx, f.Left - 8, f.Top - 12, Align::End, kInk);

  // Time ticks, and what they are in under them.
  const int64_t range = f.To - f.From;
  // Allows about one tick per 120 pixels, room enough for a label: a plot 960 wide allows 8.
  const TimeStep step = TimeStepFor(range, static_cast<int>((f.Right - f.Left) / 120));
  // Compares local dates, not the length of the range, so 23:50 to 00:10 counts as several days.
  const bool severalDays = Formatted(f.From, "%Y-%m-%d") != Formatted(f.To, "%Y-%m-%d");
  for (const int64_t at : TimeTicks(f.From, f.To, step)) {
    const double tx = std::round(XOf(f, at)) + 0.5;
    SetColour(cr, kGrid);
    cairo_move_to(cr, tx, f.Top);
    cairo_line_to(cr, tx, f.Bottom);
    cairo_stroke(cr);
    DrawText(cr, type, TimeLabel(at, step, severalDays), kLabelPx, tx, f.Bottom + 22, Align::Middle,
             kMuted);
  }
  // The date is named here when the tick labels show hours alone.
  const std::string caption = step.Length && step.Length < kDay && !severalDays
                                  ? Formatted(f.From, "%Y-%m-%d") + ", local time"
                                  : "date, local time";
  DrawText(cr, type, caption, kLabelPx, (f.Left + f.Right) / 2, f.Bottom + 50, Align::Middle, kInk);

  // The axes, then the lines, clipped to the plot.
  SetColour(cr, kMuted);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, f.Left + 0.5, f.Top);
  cairo_line_to(cr, f.Left + 0.5, f.Bottom + 0.5);
  cairo_line_to(cr, f.Right, f.Bottom + 0.5);
  cairo_stroke(cr);
  // Saved so that the clip below ends with the restore.
  cairo_save(cr);
  // Reaches a line's width beyond the plot above and below, so that a stroke along either edge is
  // not cut in half.
  cairo_rectangle(cr, f.Left, f.Top - kLineWidth, f.Right - f.Left,
                  f.Bottom - f.Top + 2 * kLineWidth);
  cairo_clip(cr);
  for (const ChartSeries& s : data.Series) {
    const Color colour = ChartColour(s.Colour);
    // A gap in the watching: more than three usual steps.
    const int64_t gap = std::max<int64_t>(MedianStep(s.Points) * 3, 1);
    // With a reading every 5 minutes a pause of more than 15 breaks the line. A lone reading gives
    // a gap of 1 millisecond, which does no harm with nothing to join.
    StrokeLines(cr, LinesOf(f, s, &ChartPoint::Buy, gap), colour, false);
    StrokeLines(cr, LinesOf(f, s, &ChartPoint::Sell, gap), colour, true);
  }
  cairo_restore(cr);
}

// A new file beside the chart's path, written first, and the error of its first failed write.
struct PartFile {
  // Path is the temporary name, not the chart's. Errno stays zero until something fails and then
  // keeps the first cause.
  std::FILE* File = nullptr;
  std::string Path;
  int Errno = 0;
};

// Cairo calls this with each piece of output. Its own status just says that writing failed, so the
// system's reason is kept in the PartFile, with EIO when errno gives none.
cairo_status_t WriteToPart(void* closure, const unsigned char* data, unsigned int length) {
  auto* part = static_cast<PartFile*>(closure);
  if (std::fwrite(data, 1, length, part->File) == length) return CAIRO_STATUS_SUCCESS;
  if (part->Errno == 0) part->Errno = errno != 0 ? errno : EIO;
  return CAIRO_STATUS_WRITE_ERROR;
}

// The file lies in the target's own directory, so the final rename stays within one file system.
base::Result<PartFile> NewPartFile(const std::string& path) {
  PartFile part;
#if defined(_WIN32)
  part.Path = path + ".part";
  // The "x" makes the call fail when the file exists, so another file of that name is not
  // overwritten.
  part.File = std::fopen(part.Path.c_str(), "wbx");
  if (!part.File) return {{}, base::NewFailure(std::generic_category().message(errno))};
#else
  std::string name = path + ".XXXXXX";
  // mkstemp writes the name it chose over the six X's, so `name` holds the real path from here on.
  const int fd = mkstemp(name.data());
  if (fd < 0) return {{}, base::NewFailure(std::generic_category().message(errno))};
  // mkstemp makes the file private; a chart is as readable as any file the user makes.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so the old one is put back at once. With a mask of
  // 022 the chart gets mode 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  part.Path = name;
  part.File = fdopen(fd, "wb");
  if (!part.File) {
    // Saved first, because close and remove may change errno.
    const int error = errno;
    close(fd);
    std::remove(name.c_str());
    return {{}, base::NewFailure(std::generic_category().message(error))};
  }
#endif
  return {std::move(part), std::nullopt};
}

}  // namespace

// Places beyond the palette start again: with seven colours, place 7 gets the first one.
toolkit::Color ChartColour(size_t place) {
  return kOfficeColours[place % std::size(kOfficeColours)];
}

// The fixed margins leave room for the labels, so the width must be above 112 and the height above
// 172 for a plot to remain.
ChartFrame FrameOf(const ChartData& data, int width, int height) {
  ChartFrame f;
  f.Left = 84;
  f.Top = 96;
  f.Right = width - 28;
  f.Bottom = height - 76;
  bool any = false;
  for (const ChartSeries& s : data.Series) {
    for (const ChartPoint& p : s.Points) {
      if (!any) {
        // The first reading sets the ranges. Starting from fixed values such as zero would stretch
        // the chart down to them.
        f.From = f.To = p.At;
        f.Low = std::min(p.Buy, p.Sell);
        f.High = std::max(p.Buy, p.Sell);
        any = true;
        continue;
      }
      f.From = std::min(f.From, p.At);
      f.To = std::max(f.To, p.At);
      f.Low = std::min({f.Low, p.Buy, p.Sell});
      f.High = std::max({f.High, p.Buy, p.Sell});
    }
  }
  // Readings that all share one moment get an hour on each side, since XOf divides by To - From.
  if (f.To == f.From) {
    f.From -= kHour;
    f.To += kHour;
  }
  // A margin above and below the lines; a flat history gets a span around its one value.
  const double span = f.High - f.Low;
  // Rates from 4.20 to 4.30 get a margin of 0.008. A flat 4.25 gets 0.02125, and the floor of
  // 0.001 covers a flat zero, so High stays above Low for YOf's division.
  const double margin = span > 0 ? span * 0.08 : std::max(std::abs(f.High) * 0.005, 0.001);
  f.Low -= margin;
  f.High += margin;
  return f;
}

// The times are subtracted as integers before turning into doubles, which keeps the milliseconds
// exact. From lands on Left and To on Right.
double XOf(const ChartFrame& f, int64_t at) {
  return f.Left +
         (f.Right - f.Left) * static_cast<double>(at - f.From) / static_cast<double>(f.To - f.From);
}

// Subtracted from Bottom because pixels count downwards: Low lands on Bottom, High on Top.
double YOf(const ChartFrame& f, double value) {
  return f.Bottom - (f.Bottom - f.Top) * (value - f.Low) / (f.High - f.Low);
}

// A file already at `path` stays as it was until the rename, so a failure on the way does not cost
// the user an older chart.
base::Result<void> DrawChart(const ChartData& data, ChartFormat format, const std::string& path) {
  // Asked before the font and the file are touched. A series without points is fine as long as
  // another has some.
  const bool points = std::any_of(data.Series.begin(), data.Series.end(),
                                  [](const ChartSeries& s) { return !s.Points.empty(); });
  if (!points)
    return {base::NewFailure("no readings of " + std::string(data.Currency) + " to draw")};
  base::Result<Typesetter> type = NewTypesetter();
  if (!type.Ok()) return {std::move(type.Error)};

  base::Result<PartFile> part = NewPartFile(path);
  auto cannotWrite = [&](const std::string& why) {
    return base::Result<void>{base::NewFailure("cannot write the chart " + path + ": " + why)};
  };
  if (!part.Ok()) return cannotWrite(part.Error->Text);
  PartFile& file = part.Value;
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  if (format == ChartFormat::Svg) {
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(WriteToPart, &file, kChartWidth, kChartHeight);
    cairo_t* cr = cairo_create(surface);
    DrawChartOn(cr, data, type.Value, kChartWidth, kChartHeight);
    // Read before the context is destroyed, as it holds the first drawing error.
    status = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing sends the remaining SVG to WriteToPart, so it has to happen while the file is
    // open, and the surface's status is looked at afterwards.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
  } else {
    // The picture is drawn in memory, and the file gets its bytes in the one call that encodes the
    // PNG, which is skipped when the drawing failed.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kChartWidth, kChartHeight);
    cairo_t* cr = cairo_create(surface);
    DrawChartOn(cr, data, type.Value, kChartWidth, kChartHeight);
    status = cairo_status(cr);
    cairo_destroy(cr);
    if (status == CAIRO_STATUS_SUCCESS)
      status = cairo_surface_write_to_png_stream(surface, WriteToPart, &file);
    cairo_surface_destroy(surface);
  }
  // Cleared so that a code left by an earlier call is not taken for the cause.
  errno = 0;
  // Buffered bytes may reach the disk only now, so a full disk can show up here or in fclose. An
  // earlier error is kept, as the likelier cause.
  if (std::fflush(file.File) != 0 && file.Errno == 0) file.Errno = errno != 0 ? errno : EIO;
  if (std::fclose(file.File) != 0 && file.Errno == 0) file.Errno = errno != 0 ? errno : EIO;
  // The file is closed by now, whatever happened, so it can be removed or renamed on Windows too.
  if (status != CAIRO_STATUS_SUCCESS || file.Errno != 0) {
    std::remove(file.Path.c_str());
    // The system's reason, such as a full disk, tells more than cairo's general write error and
    // goes first.
    if (file.Errno != 0) return cannotWrite(std::generic_category().message(file.Errno));
    return cannotWrite(cairo_status_to_string(status));
  }
  std::error_code error;
  // Replaces an existing chart with the finished one. If that fails the temporary file is removed,
  // so nothing is left beside the target.
  std::filesystem::rename(file.Path, path, error);
  if (error) {
    std::remove(file.Path.c_str());
    return cannotWrite(error.message());
  }
  return {};
}

}  // namespace ravo::rates
