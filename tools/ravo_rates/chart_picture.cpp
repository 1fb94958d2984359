#include "chart_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <optional>

#include "filled.h"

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
constexpr double kDashOn = 9, kDashOff = 5;  // the sell lines' dashes
constexpr double kMarkRadius = 4;
// Marks along a line, this far apart; each office's start a share further on, so that on lines
// that lie on each other every office's marks show between the others'.
constexpr double kMarkEvery = 56;
// The newest and the first reading keep this far from the plot's sides: a mark there is drawn
// whole.
constexpr double kInset = 12;
constexpr double kEdge = 16;    // the picture's margin at the right
constexpr double kTickGap = 8;  // between the value ticks' labels and the plot
// The labels at the right: from the plot's edge to a label's mark, from the mark to its text,
// and so from the plot's edge to the text; their baselines stay kLabelGap apart.
constexpr double kLabelMarkGap = 8, kLabelTextGap = 5;
constexpr double kLabelLead = kLabelMarkGap + 2 * kMarkRadius + kLabelTextGap;
constexpr double kLabelGap = kLabelPx + 3;
// A label's baseline below the middle of its line of text.
constexpr double kHalfCap = 5;

// Okabe and Ito's colours, which stay apart for people who tell red from green poorly.
constexpr Color kOfficeColours[] = {{0, 114, 178, 255},   {213, 94, 0, 255},   {0, 158, 115, 255},
                                    {204, 121, 167, 255}, {86, 180, 233, 255}, {230, 159, 0, 255},
                                    {0, 0, 0, 255}};
constexpr MarkShape kShapes[] = {MarkShape::Circle, MarkShape::Square, MarkShape::TriangleUp,
                                 MarkShape::Diamond, MarkShape::TriangleDown};

// A rate as a label writes it where no quotation's text is at hand: three decimals at least,
// six at most, without zeros at the end beyond the third.
std::string RateText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string s = text;
  const size_t point = s.find('.');
  while (point != std::string::npos && s.size() > point + 4 && s.back() == '0') s.pop_back();
  return s;
}

// The labels at the right: each office's latest buy and sell, in the data's order.
struct LatestLabel {
  size_t Series = 0;
  bool Sell = false;
  std::string Text;
  double Value = 0;
};

std::vector<LatestLabel> LatestLabelsOf(const ChartData& data) {
  std::vector<LatestLabel> labels;
  for (size_t i = 0; i < data.Series.size(); ++i) {
    const ChartSeries& s = data.Series[i];
    if (s.Points.empty()) continue;
    const ChartPoint& last = s.Points.back();
    for (const bool sell : {false, true}) {
      const std::string_view quoted = sell ? s.LatestSell : s.LatestBuy;
      std::string text =
          quoted.empty() ? RateText(sell ? last.Sell : last.Buy) : std::string(quoted);
      if (sell ? s.BestSell : s.BestBuy)
        text.append(" ").append(sell ? data.Texts.BestSell : data.Texts.BestBuy);
      labels.push_back({i, sell, std::move(text), sell ? last.Sell : last.Buy});
    }
  }
  return labels;
}

// Where the plot goes: room at the left for the value ticks' labels, at the right for the
// latest rates' labels, above for the title and the legend, below for the dates.
ChartFrame FrameFor(const ChartRange& range, const std::vector<ValueTick>& ticks,
                    const std::vector<LatestLabel>& labels, const MeasureText& measure, int width,
                    int height) {
  double tickWidth = 0;
  for (const ValueTick& t : ticks) tickWidth = std::max(tickWidth, measure(t.Label, kLabelPx));
  double labelWidth = 0;
  for (const LatestLabel& l : labels) labelWidth = std::max(labelWidth, measure(l.Text, kLabelPx));
  ChartFrame f;
  f.Left = std::max(84.0, std::ceil(kEdge + tickWidth + kTickGap));
  f.Top = 96;
  f.Right = std::floor(width - kEdge - labelWidth - kLabelLead);
  f.Right = std::max(f.Right, f.Left + width / 2.0);
  f.Bottom = height - 76;
  f.Inset = kInset;
  f.From = range.From;
  f.To = range.To;
  f.Low = range.Low;
  f.High = range.High;
  return f;
}

void AddText(ChartPicture& p, ChartRole role, std::string text, double x, double y, int sizePx,
             ChartAnchor anchor, Color colour, std::string_view office = {}) {
  ChartText t{role, office, std::move(text), {x, y}, sizePx, anchor, colour};
  p.Items.emplace_back(std::in_place_type<ChartText>, std::move(t));
}

// The dashes of a line: kDashOn pixels drawn, kDashOff not, on along the line across its
// corners.
ChartStroke Dashed(const ChartStroke& line) {
  ChartStroke dashes = line;
  dashes.Points.clear();
  dashes.Starts.clear();
  if (line.Points.empty()) return dashes;
  dashes.Points.push_back(line.Points[0]);
  bool on = true;
  double left = kDashOn;  // of the current dash or gap
  for (size_t i = 1; i < line.Points.size(); ++i) {
    const ChartPt a = line.Points[i - 1], b = line.Points[i];
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    double at = 0;
    while (length - at > left) {
      at += left;
      const ChartPt cut{a.X + (b.X - a.X) * at / length, a.Y + (b.Y - a.Y) * at / length};
      if (!on) dashes.Starts.push_back(dashes.Points.size());
      dashes.Points.push_back(cut);
      on = !on;
      left = on ? kDashOn : kDashOff;
    }
    left -= length - at;
    if (on) dashes.Points.push_back(b);
  }
  return dashes;
}

void AddLine(ChartPicture& p, ChartRole role, std::vector<ChartPt> points, Color colour,
             double width, bool dashed = false, std::string_view office = {}) {
  ChartStroke line{role, office, std::move(points), {}, colour, width};
  p.Items.emplace_back(std::in_place_type<ChartStroke>, dashed ? Dashed(line) : std::move(line));
}

void AddMark(ChartPicture& p, ChartRole role, const ChartSeries& s, ChartPt at, MarkShape shape) {
  const ChartMark m{role, s.Office, shape, at, kMarkRadius, ChartColour(s.Colour)};
  p.Items.emplace_back(std::in_place_type<ChartMark>, m);
}

void AddTitle(ChartPicture& p, const ChartData& data) {
  AddText(p, ChartRole::Title, Filled(data.Texts.Title, {{"currency", data.Currency}}), p.Plot.Left,
          40, kTitlePx, ChartAnchor::Start, kInk);
}

// Under the title at the right: each office's colour and mark, then how buy and sell are drawn.
void AddLegend(ChartPicture& p, const ChartData& data, const MeasureText& measure) {
  struct Entry {
    std::string Text;
    const ChartSeries* Series;  // none for buy and sell
    bool Dashed;
  };
  std::vector<Entry> legend;
  for (const ChartSeries& s : data.Series) legend.push_back({std::string(s.Office), &s, false});
  legend.push_back({data.Texts.Buy, nullptr, false});
  legend.push_back({data.Texts.Sell, nullptr, true});
  constexpr double kSwatch = 26, kAfterSwatch = 6, kBetween = 22, kY = 66;
  double width = 0;
  for (const Entry& e : legend)
    width += kSwatch + kAfterSwatch + measure(e.Text, kLabelPx) + kBetween;
  double x = p.Width - kEdge - width + kBetween;
  for (const Entry& e : legend) {
    const Color colour = e.Series ? ChartColour(e.Series->Colour) : kMuted;
    const std::string_view office = e.Series ? e.Series->Office : std::string_view();
    AddLine(p, ChartRole::Legend, {{x, kY - 5}, {x + kSwatch, kY - 5}}, colour, 3, e.Dashed,
            office);
    if (e.Series)
      AddMark(p, ChartRole::Legend, *e.Series, {x + kSwatch / 2, kY - 5},
              MarkShapeOf(e.Series->Colour));
    x += kSwatch + kAfterSwatch;
    AddText(p, ChartRole::Legend, e.Text, x, kY, kLabelPx, ChartAnchor::Start, kInk, office);
    x += measure(e.Text, kLabelPx) + kBetween;
  }
}

// Value ticks with their grid lines, and the unit above them.
void AddValueAxis(ChartPicture& p, const std::vector<ValueTick>& ticks) {
  const ChartFrame& f = p.Plot;
  for (const ValueTick& t : ticks) {
    const double y = std::round(YOf(f, t.At)) + 0.5;
    AddLine(p, ChartRole::Grid, {{f.Left, y}, {f.Right, y}}, kGrid, 1);
    AddText(p, ChartRole::Tick, t.Label, f.Left - kTickGap, y + kHalfCap, kLabelPx,
            ChartAnchor::End, kMuted);
  }
  AddText(p, ChartRole::Tick, "PLN", f.Left - kTickGap, f.Top - 12, kLabelPx, ChartAnchor::End,
          kInk);
}

// Time ticks with their grid lines, what they are in under them, and the axes' two lines.
void AddTimeAxis(ChartPicture& p, const ChartTexts& texts) {
  const ChartFrame& f = p.Plot;
  const TimeTicks ticks = TimeTicksOf(f.From, f.To, static_cast<int>((f.Right - f.Left) / 120));
  for (const TimeTick& t : ticks.Ticks) {
    const double x = std::round(XOf(f, t.At)) + 0.5;
    AddLine(p, ChartRole::Grid, {{x, f.Top}, {x, f.Bottom}}, kGrid, 1);
    AddText(p, ChartRole::Tick, t.Label, x, f.Bottom + 22, kLabelPx, ChartAnchor::Middle, kMuted);
  }
  const std::string caption =
      ticks.Day.empty() ? texts.TimeCaption : Filled(texts.DayCaption, {{"date", ticks.Day}});
  AddText(p, ChartRole::Tick, caption, (f.Left + f.Right) / 2, f.Bottom + 50, kLabelPx,
          ChartAnchor::Middle, kInk);
  AddLine(p, ChartRole::Axis,
          {{f.Left + 0.5, f.Top}, {f.Left + 0.5, f.Bottom + 0.5}, {f.Right, f.Bottom + 0.5}},
          kMuted, 1);
}

// The lines that draw one side (buy or sell) of a series, without its readings beyond the axis.
// The readings that fall into one pixel column are drawn as one point, at their mean: a year of
// readings then draws as fast as a day, and shows how the rates moved rather than a column's
// every wiggle. A step longer than `gap` breaks the line.
std::vector<std::vector<ChartPt>> LinesOf(const ChartFrame& frame, std::span<const ChartPoint> p,
                                          double ChartPoint::*side, uint8_t bit,
                                          const std::vector<uint8_t>& outside, int64_t gap) {
  std::vector<std::vector<ChartPt>> lines;
  std::vector<ChartPt> line;
  struct Column {
    long X = 0;
    double Time = 0, Value = 0;  // sums, the times from the column's first reading
    int64_t First = 0;
    int Count = 0;
  };
  std::optional<Column> column;
  auto flush = [&] {
    if (!column) return;
    const double at = double(column->First) + column->Time / column->Count;
    line.push_back(
        {XOf(frame, int64_t(std::llround(at))), YOf(frame, column->Value / column->Count)});
    column.reset();
  };
  std::optional<int64_t> previous;
  for (size_t i = 0; i < p.size(); ++i) {
    if (outside[i] & bit) continue;
    if (previous && p[i].At - *previous > gap) {
      flush();
      lines.push_back(std::move(line));
      line.clear();
    }
    previous = p[i].At;
    const long x = std::lround(std::floor(XOf(frame, p[i].At)));
    if (column && column->X != x) flush();
    if (!column) column = Column{x, 0, 0, p[i].At, 0};
    column->Time += double(p[i].At - column->First);
    column->Value += p[i].*side;
    ++column->Count;
  }
  flush();
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The marks along a line: every kMarkEvery pixels from `phase` on, where the line is; a line of
// one reading is its mark.
std::vector<ChartPt> MarksAlong(const std::vector<ChartPt>& line, double left, double phase) {
  if (line.size() == 1) return line;
  std::vector<ChartPt> marks;
  const double first =
      left + phase +
      std::max(0.0, std::ceil((line.front().X - left - phase) / kMarkEvery)) * kMarkEvery;
  size_t segment = 1;
  for (double x = first; x <= line.back().X; x += kMarkEvery) {
    while (segment + 1 < line.size() && line[segment].X < x) ++segment;
    const ChartPt a = line[segment - 1], b = line[segment];
    const double t = b.X > a.X ? std::clamp((x - a.X) / (b.X - a.X), 0.0, 1.0) : 0;
    marks.push_back({x, a.Y + (b.Y - a.Y) * t});
  }
  return marks;
}

// One office's buy line (solid) and sell line (dashed), and their marks. `place` of `count`
// staggers its marks against the other offices'.
void AddSeries(ChartPicture& p, const ChartSeries& s, const std::vector<uint8_t>& outside,
               size_t place, size_t count) {
  // A gap in the watching: more than three usual steps.
  const int64_t gap = std::max<int64_t>(MedianStep(s.Points) * 3, 1);
  const Color colour = ChartColour(s.Colour);
  const double phase = kMarkEvery * (double(place) + 0.5) / double(std::max<size_t>(count, 1));
  for (const bool sell : {false, true}) {
    const auto lines = LinesOf(p.Plot, s.Points, sell ? &ChartPoint::Sell : &ChartPoint::Buy,
                               sell ? kSellOutside : kBuyOutside, outside, gap);
    const ChartRole role = sell ? ChartRole::Sell : ChartRole::Buy;
    for (const std::vector<ChartPt>& line : lines)
      if (line.size() > 1) AddLine(p, role, line, colour, kLineWidth, sell, s.Office);
    for (const std::vector<ChartPt>& line : lines)
      for (const ChartPt at : MarksAlong(line, p.Plot.Left + p.Plot.Inset, phase))
        AddMark(p, ChartRole::Mark, s, at, MarkShapeOf(s.Colour));
  }
}

// The readings left out of the axis (RangeOf): a triangle at the plot's top or bottom edge
// where each is, one per few pixels, and the farthest above and below labelled with its value.
void AddBeyond(ChartPicture& p, const ChartData& data, const ChartRange& range) {
  const ChartFrame& f = p.Plot;
  struct Farthest {
    double Value = 0, X = 0;
    bool Any = false;
  } above, below;
  for (size_t i = 0; i < data.Series.size(); ++i) {
    const ChartSeries& s = data.Series[i];
    double lastAbove = -1e9, lastBelow = -1e9;
    for (size_t k = 0; k < s.Points.size(); ++k) {
      if (!range.Outside[i][k]) continue;
      const ChartPoint& pt = s.Points[k];
      for (const auto& [value, bit] : {std::pair{pt.Buy, kBuyOutside}, {pt.Sell, kSellOutside}}) {
        if (!(range.Outside[i][k] & bit)) continue;
        const double x = XOf(f, pt.At);
        const bool up = value > f.High;
        Farthest& far = up ? above : below;
        if (!far.Any || (up ? value > far.Value : value < far.Value)) far = {value, x, true};
        double& last = up ? lastAbove : lastBelow;
        if (x - last < 2 * kMarkRadius) continue;
        last = x;
        AddMark(p, ChartRole::Beyond, s,
                {x, up ? f.Top + kMarkRadius + 2 : f.Bottom - kMarkRadius - 2},
                up ? MarkShape::TriangleUp : MarkShape::TriangleDown);
      }
    }
  }
  for (const auto& [far, up] : {std::pair{above, true}, {below, false}}) {
    if (!far.Any) continue;
    const bool right = far.X > (f.Left + f.Right) / 2;
    const double y =
        up ? f.Top + kMarkRadius + 2 + kHalfCap : f.Bottom - kMarkRadius - 2 + kHalfCap;
    AddText(p, ChartRole::Beyond, RateText(far.Value), far.X + (right ? -10 : 10), y, kLabelPx,
            right ? ChartAnchor::End : ChartAnchor::Start, kInk);
  }
}

// The labels of each office's latest buy and sell at the plot's right, each beside the height of
// its rate, moved apart where they would touch, with a thin line from the line's end where it
// ends at the right.
void AddLatestLabels(ChartPicture& p, const ChartData& data, std::vector<LatestLabel> labels) {
  const ChartFrame& f = p.Plot;
  std::vector<double> y(labels.size());
  for (size_t i = 0; i < labels.size(); ++i)
    y[i] = std::clamp(YOf(f, labels[i].Value), f.Top, f.Bottom);
  std::vector<size_t> order(labels.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return y[a] < y[b]; });
  std::vector<double> placed(labels.size());
  for (size_t k = 0; k < order.size(); ++k)
    placed[order[k]] =
        k == 0 ? y[order[k]] : std::max(y[order[k]], placed[order[k - 1]] + kLabelGap);
  for (size_t k = order.size(); k-- > 0;) {
    const double limit =
        k + 1 == order.size() ? f.Bottom + kLabelGap / 2 : placed[order[k + 1]] - kLabelGap;
    placed[order[k]] = std::min(placed[order[k]], limit);
  }
  const double markX = f.Right + kLabelMarkGap + kMarkRadius;
  for (size_t i = 0; i < labels.size(); ++i) {
    const ChartSeries& s = data.Series[labels[i].Series];
    const Color colour = ChartColour(s.Colour);
    const double endX = XOf(f, s.Points.back().At);
    if (endX >= f.Right - f.Inset - 1)
      AddLine(p, ChartRole::Label,
              {{endX + kMarkRadius + 2, y[i]}, {markX - kMarkRadius - 1, placed[i]}}, colour, 1,
              false, s.Office);
    AddMark(p, ChartRole::Label, s, {markX, placed[i]}, MarkShapeOf(s.Colour));
    AddText(p, ChartRole::Label, labels[i].Text, markX + kMarkRadius + kLabelTextGap,
            placed[i] + kHalfCap, kLabelPx, ChartAnchor::Start, colour, s.Office);
  }
}

}  // namespace

toolkit::Color ChartColour(size_t place) {
  return kOfficeColours[place % std::size(kOfficeColours)];
}

MarkShape MarkShapeOf(size_t colour) {
  return kShapes[colour % std::size(kShapes)];
}

std::vector<ChartPt> CornersOf(const ChartMark& m) {
  const double r = m.Radius, x = m.At.X, y = m.At.Y;
  switch (m.Shape) {
    case MarkShape::Square: {
      const double h = r * 0.85;
      return {{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}};
    }
    case MarkShape::Diamond:
      return {{x, y - r * 1.2}, {x + r * 1.2, y}, {x, y + r * 1.2}, {x - r * 1.2, y}};
    case MarkShape::TriangleUp:
      return {{x, y - r * 1.2}, {x + r * 1.1, y + r * 0.8}, {x - r * 1.1, y + r * 0.8}};
    case MarkShape::TriangleDown:
      return {{x - r * 1.1, y - r * 0.8}, {x + r * 1.1, y - r * 0.8}, {x, y + r * 1.2}};
    case MarkShape::Circle:
      break;
  }
  return {};
}

ChartPicture PictureOf(const ChartData& data, const MeasureText& measure, int width, int height) {
  ChartPicture p;
  p.Width = width;
  p.Height = height;
  p.Background = kBackground;
  const ChartRange range = RangeOf(data);
  const std::vector<ValueTick> ticks = ValueTicksOf(range.Low, range.High, 8);
  std::vector<LatestLabel> labels = LatestLabelsOf(data);
  p.Plot = FrameFor(range, ticks, labels, measure, width, height);
  AddTitle(p, data);
  AddLegend(p, data, measure);
  AddValueAxis(p, ticks);
  AddTimeAxis(p, data.Texts);
  for (size_t i = 0; i < data.Series.size(); ++i)
    AddSeries(p, data.Series[i], range.Outside[i], i, data.Series.size());
  AddBeyond(p, data, range);
  AddLatestLabels(p, data, std::move(labels));
  return p;
}

}  // namespace ravo::rates
