// The history's chart, drawn from a real history into real PNG and SVG files and read back: the
// SVG's size and its texts as <text> elements, the newest readings drawn whole inside the plot,
// offices with equal rates told apart by their marks, the latest rates labelled and the best of
// them marked, a misprinted rate that does not flatten the lines; which readings the value axis
// leaves out; and a chart that cannot be drawn or written.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <vector>

#include "chart.h"
#include "chart_history.h"
#include "chart_scale.h"
#include "devkit/process.h"
#include "history.h"
#include "ravo/utilities/office_table.h"

namespace ravo::rates {
namespace {

constexpr int64_t kStart = 1'767'600'000LL * 1'000'000;  // 2026-01-05, in microseconds
constexpr int64_t kStep = 5LL * 60 * 1'000'000;
constexpr int kReadings = 288;  // a day
constexpr size_t kMisprinted = 100;

// A day of five-minute readings of EUR, kept in a real history at `path`: the first office at a
// level of its own with one sell misprinted ten times too high (a rate by the rule, far from
// every other), every other office quoting the same rates as each other, a little below it.
// Each office quotes per its own unit ("426.37" per 100 units).
void KeepADay(const std::string& path) {
  base::Result<HistoryDb> history = OpenHistoryToWrite(path);
  ASSERT_TRUE(history.Ok()) << history.Error->Text;
  std::vector<StoredReading> readings;
  for (int i = 0; i < kReadings; ++i)
    for (size_t o = 0; o < utilities::kOffices.size(); ++o) {
      const utilities::OfficeFacts& office = utilities::kOffices[o];
      const double wiggle = 0.002 * std::sin(i / 10.0);
      const double buy = (o == 0 ? 4.30 : 4.20) + wiggle;
      double sell = buy + 0.05;
      if (o == 0 && i == int(kMisprinted)) sell *= 10;
      StoredReading r;
      r.Office = std::string(office.Key);
      r.Currency = "EUR";
      r.ReadAt = kStart + i * kStep + int64_t(o) * 1000;
      r.QuotedPer = office.QuotedPer100 ? 100 : 1;
      char text[32];
      std::snprintf(text, sizeof text, "%.*f", r.QuotedPer == 100 ? 2 : 4, buy * r.QuotedPer);
      r.Buy = text;
      std::snprintf(text, sizeof text, "%.*f", r.QuotedPer == 100 ? 2 : 4, sell * r.QuotedPer);
      r.Sell = text;
      readings.push_back(std::move(r));
    }
  ASSERT_TRUE(StoreReadings(history.Value, readings).Ok());
}

ChartSeries SeriesOf(std::string_view office, size_t colour, std::span<const ChartPoint> points) {
  ChartSeries s;
  s.Office = office;
  s.Colour = colour;
  s.Points = points;
  return s;
}

struct Pt {
  double X, Y;
};

// The points of a path's data ("M1 2L3 4M5 6..."), its pieces run together.
std::vector<Pt> PointsOf(const std::string& d) {
  std::vector<Pt> points;
  static const std::regex kPoint("[ML](-?[0-9.]+) (-?[0-9.]+)");
  for (std::sregex_iterator it(d.begin(), d.end(), kPoint), end; it != end; ++it)
    points.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  return points;
}

// The SVG's elements of a class: their data-office (or "") and their attributes' text.
std::vector<std::pair<std::string, std::string>> ElementsOf(const std::string& svg,
                                                            const std::string& cls) {
  std::vector<std::pair<std::string, std::string>> found;
  const std::regex element("<[a-z]+ class=\"" + cls + "\"( data-office=\"([^\"]*)\")?([^>]*)>");
  for (std::sregex_iterator it(svg.begin(), svg.end(), element), end; it != end; ++it)
    found.emplace_back((*it)[2], (*it)[3]);
  return found;
}

std::string Attribute(const std::string& attributes, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(attributes, m, std::regex(" " + name + "=\"([^\"]*)\""))) return "";
  return m[1];
}

// The texts of the SVG's <text> elements of a class.
std::vector<std::string> TextsOf(const std::string& svg, const std::string& cls) {
  std::vector<std::string> texts;
  const std::regex text("<text class=\"" + cls + "\"[^>]*>([^<]*)</text>");
  for (std::sregex_iterator it(svg.begin(), svg.end(), text), end; it != end; ++it)
    texts.push_back((*it)[1]);
  return texts;
}

struct Pixel {
  int R, G, B;
};

Pixel PixelAt(cairo_surface_t* image, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const auto argb = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  return {int((argb >> 16) & 0xff), int((argb >> 8) & 0xff), int(argb & 0xff)};
}

bool Near(Pixel p, toolkit::Color c, int tolerance) {
  return std::abs(p.R - c.R) <= tolerance && std::abs(p.G - c.G) <= tolerance &&
         std::abs(p.B - c.B) <= tolerance;
}

// How many pixels in the box around (x, y) show the colour.
int ColourCount(cairo_surface_t* image, double x, double y, int dx, int dy, toolkit::Color c) {
  int count = 0;
  for (int ix = int(std::lround(x)) - dx; ix <= int(std::lround(x)) + dx; ++ix)
    for (int iy = int(std::lround(y)) - dy; iy <= int(std::lround(y)) + dy; ++iy)
      count += Near(PixelAt(image, ix, iy), c, 40);
  return count;
}

TEST(Chart, FromARealHistoryAPersonCanReadIt) {
  ASSERT_GE(utilities::kOffices.size(), 3u) << "two offices with equal rates beside a third";
  const std::string dir = devkit::MakeTempDir("ravo-chart-");
  KeepADay(dir + "/history.sqlite3");
  base::Result<std::optional<HistoryDb>> history = OpenHistoryToRead(dir + "/history.sqlite3");
  ASSERT_TRUE(history.Ok() && history.Value);
  HistoryQuery query;
  query.Currency = "EUR";
  const base::Result<std::vector<ChartOffice>> offices = ChartOfficesOf(*history.Value, query);
  ASSERT_TRUE(offices.Ok()) << offices.Error->Text;
  ASSERT_EQ(offices.Value.size(), utilities::kOffices.size());
  const ChartData data = ChartDataOf(offices.Value, "EUR");
  ASSERT_TRUE(DrawChart(data, ChartFormat::Svg, dir + "/eur.svg").Ok());
  ASSERT_TRUE(DrawChart(data, ChartFormat::Png, dir + "/eur.png").Ok());
  const std::string svg = devkit::ReadFile(dir + "/eur.svg");

  // Its size in its own units, as the PNG's in pixels.
  EXPECT_NE(
      svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kChartWidth) +
               "\" height=\"" + std::to_string(kChartHeight) + "\" viewBox=\"0 0 " +
               std::to_string(kChartWidth) + " " + std::to_string(kChartHeight) + "\">"),
      std::string::npos)
      << svg.substr(0, 300);
  // Texts as texts, none as outlined glyphs.
  EXPECT_EQ(TextsOf(svg, "title"), std::vector<std::string>{"EUR in PLN: buy and sell per unit"});
  std::vector<std::string> legend = TextsOf(svg, "legend");
  for (const utilities::OfficeFacts& o : utilities::kOffices)
    EXPECT_NE(std::find(legend.begin(), legend.end(), o.Key), legend.end()) << o.Key;
  EXPECT_GE(TextsOf(svg, "tick").size(), 6u);
  EXPECT_EQ(svg.find("<use"), std::string::npos);
  EXPECT_EQ(svg.find("<symbol"), std::string::npos);

  // The plot's rectangle, from its axes.
  const auto axes = ElementsOf(svg, "axis");
  ASSERT_EQ(axes.size(), 1u);
  const std::vector<Pt> corner = PointsOf(Attribute(axes[0].second, "d"));
  ASSERT_EQ(corner.size(), 3u);
  const double left = corner[0].X, top = corner[0].Y, bottom = corner[1].Y, right = corner[2].X;

  cairo_surface_t* image = cairo_image_surface_create_from_png((dir + "/eur.png").c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), kChartWidth);
  EXPECT_EQ(cairo_image_surface_get_height(image), kChartHeight);

  // Each office's lines end at its newest reading, drawn whole inside the plot's right edge.
  std::map<std::string, std::vector<Pt>> lines;  // "office buy", "office sell"
  double highest = bottom, lowest = top;
  for (const char* side : {"buy", "sell"})
    for (const auto& [office, attributes] : ElementsOf(svg, side)) {
      std::vector<Pt>& line = lines[office + " " + side];
      for (const Pt p : PointsOf(Attribute(attributes, "d"))) {
        line.push_back(p);
        highest = std::min(highest, p.Y);
        lowest = std::max(lowest, p.Y);
      }
    }
  for (size_t o = 0; o < utilities::kOffices.size(); ++o) {
    const std::string office(utilities::kOffices[o].Key);
    SCOPED_TRACE(office);
    for (const char* side : {" buy", " sell"}) {
      const std::vector<Pt>& line = lines[office + side];
      ASSERT_FALSE(line.empty()) << side;
      const Pt newest = line.back();
      EXPECT_GT(newest.X, right - 20) << side;
      EXPECT_LT(newest.X + 4, right) << side << ": room for the line's round end";
      EXPECT_GT(newest.Y, top);
      EXPECT_LT(newest.Y, bottom);
      // The line's colour at the newest reading, where no later office's line, of the same
      // rates, lies on it.
      const bool onTop = o == 0 || o + 1 == utilities::kOffices.size();
      EXPECT_TRUE(!onTop || ColourCount(image, newest.X, newest.Y, 1, 1, ChartColour(o)) > 0)
          << side;
    }
  }
  // The misprint flattens nothing: the lines span most of the plot's height, and it is marked
  // above the plot with its value.
  EXPECT_GT(lowest - highest, 0.6 * (bottom - top));
  const std::vector<std::string> beyond = TextsOf(svg, "beyond");
  ASSERT_EQ(beyond.size(), 1u);
  EXPECT_TRUE(beyond[0].starts_with("43.")) << beyond[0];
  for (const auto& [office, attributes] : ElementsOf(svg, "beyond"))
    EXPECT_TRUE(office.empty() || office == utilities::kOffices[0].Key) << office;

  // The offices whose rates are equal have lines on each other, and marks of their own along
  // them in turn: both colours show along the shared line.
  const std::string one(utilities::kOffices[1].Key), two(utilities::kOffices[2].Key);
  ASSERT_EQ(lines[one + " buy"].size(), lines[two + " buy"].size());
  std::vector<double> marksOne, marksTwo;
  for (const auto& [office, attributes] : ElementsOf(svg, "mark")) {
    const std::string x = Attribute(attributes, "cx");
    const std::vector<Pt> corners = PointsOf(Attribute(attributes, "d"));
    const double at = !x.empty() ? std::stod(x) : corners.empty() ? -1 : corners[0].X;
    if (office == one) marksOne.push_back(at);
    if (office == two) marksTwo.push_back(at);
  }
  EXPECT_GT(marksOne.size(), 20u);
  EXPECT_GT(marksTwo.size(), 20u);
  EXPECT_GT(std::abs(marksOne[0] - marksTwo[0]), 10) << "marks of their own, not on each other";
  int shownOne = 0, shownTwo = 0;
  for (const Pt p : lines[one + " buy"]) {
    shownOne += ColourCount(image, p.X, p.Y, 0, 4, ChartColour(1));
    shownTwo += ColourCount(image, p.X, p.Y, 0, 4, ChartColour(2));
  }
  EXPECT_GT(shownOne, 60);
  EXPECT_GT(shownTwo, 60);
  for (size_t a = 0; a < utilities::kOffices.size(); ++a)
    for (size_t b = a + 1; b < utilities::kOffices.size(); ++b)
      EXPECT_FALSE(
          Near({ChartColour(a).R, ChartColour(a).G, ChartColour(a).B}, ChartColour(b), 60));

  // The latest rates labelled as quoted, exactly: the first office buys best; the others sell
  // best, equally, and both are marked.
  const std::vector<std::string> labels = TextsOf(svg, "label");
  ASSERT_EQ(labels.size(), 2 * utilities::kOffices.size());
  size_t bestBuy = 0, bestSell = 0;
  for (const std::string& l : labels) {
    SCOPED_TRACE(l);
    EXPECT_TRUE(std::regex_match(l, std::regex("4\\.[0-9]{3,4}( best (buy|sell))?")));
    bestBuy += l.ends_with(" best buy");
    bestSell += l.ends_with(" best sell");
  }
  EXPECT_EQ(bestBuy, 1u);
  EXPECT_EQ(bestSell, utilities::kOffices.size() - 1);
  int inked = 0;  // the title's
  for (int y = 10; y < int(top) - 50; ++y)
    for (int x = int(left); x < int(left) + 300; ++x) {
      const Pixel p = PixelAt(image, x, y);
      inked += p.R + p.G + p.B < 3 * 140;
    }
  EXPECT_GT(inked, 200) << "the title is drawn";
  cairo_surface_destroy(image);
  devkit::RemoveTree(dir);
}

// The best latest rates are those of the offices read lately: one whose readings stopped an hour
// before the newest is labelled but not compared, however good its last rates were.
TEST(Chart, OnlyOfficesReadLatelyAreComparedForTheBest) {
  ASSERT_GE(utilities::kOffices.size(), 3u);
  const std::string dir = devkit::MakeTempDir("ravo-chart-");
  {
    base::Result<HistoryDb> history = OpenHistoryToWrite(dir + "/history.sqlite3");
    ASSERT_TRUE(history.Ok()) << history.Error->Text;
    std::vector<StoredReading> readings;
    // The offices' buy and sell, the last office's the best of all but an hour old.
    const char* rates[][2] = {{"4.2500", "4.3000"}, {"4.2600", "4.3100"}, {"4.9000", "4.0000"}};
    for (int i = 0; i < 24; ++i)
      for (size_t o = 0; o < 3; ++o) {
        if (o == 2 && i >= 12) continue;
        const utilities::OfficeFacts& office = utilities::kOffices[o];
        StoredReading r;
        r.Office = std::string(office.Key);
        r.Currency = "EUR";
        r.ReadAt = kStart + i * kStep;
        r.QuotedPer = 1;
        r.Buy = rates[o][0];
        r.Sell = rates[o][1];
        readings.push_back(r);
      }
    ASSERT_TRUE(StoreReadings(history.Value, readings).Ok());
    HistoryQuery query;
    query.Currency = "EUR";
    query.Offices = {std::string(utilities::kOffices[0].Key),
                     std::string(utilities::kOffices[1].Key),
                     std::string(utilities::kOffices[2].Key)};
    const base::Result<std::vector<ChartOffice>> offices = ChartOfficesOf(history.Value, query);
    ASSERT_TRUE(offices.Ok()) << offices.Error->Text;
    ASSERT_EQ(offices.Value.size(), 3u);
    EXPECT_FALSE(offices.Value[0].BestBuy);
    EXPECT_TRUE(offices.Value[0].BestSell);
    EXPECT_TRUE(offices.Value[1].BestBuy);
    EXPECT_FALSE(offices.Value[1].BestSell);
    EXPECT_FALSE(offices.Value[2].BestBuy || offices.Value[2].BestSell);
    EXPECT_EQ(offices.Value[2].LatestBuyText, "4.900");
    EXPECT_EQ(offices.Value[1].LatestSellText, "4.310");
  }
  devkit::RemoveTree(dir);
}

// Which readings the value axis leaves out (RangeOf): short runs of far values, never a level
// that lasts or an office's whole history.
TEST(Chart, TheValueAxisLeavesOutOnlyShortRunsOfFarReadings) {
  struct Case {
    const char* Name;
    std::vector<std::pair<size_t, double>> Far;  // readings of the first office's buy, and value
    size_t Readings;
    std::vector<size_t> LeftOut;  // of those
  };
  std::vector<std::pair<size_t, double>> lastTen, longInside;
  for (size_t i = 90; i < 100; ++i) lastTen.emplace_back(i, 5.0);
  for (size_t i = 40; i < 60; ++i) longInside.emplace_back(i, 5.0);
  const Case cases[] = {
      {"one misprint", {{50, 42.6}}, 100, {50}},
      {"three in a row, below", {{10, 0.42}, {11, 0.42}, {12, 0.43}}, 100, {10, 11, 12}},
      {"the newest, twice", {{98, 42.6}, {99, 42.6}}, 100, {98, 99}},
      {"a new level that lasts", lastTen, 100, {}},
      {"a level for a while", longInside, 100, {}},
      {"a hundredth of a long history",
       {{500, 42.6}, {501, 42.6}, {502, 42.6}, {503, 42.6}},
       1000,
       {500, 501, 502, 503}},
      {"near enough", {{50, 4.30}}, 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<ChartPoint> first, second;
    for (size_t i = 0; i < c.Readings; ++i) {
      const double wiggle = 0.002 * std::sin(double(i));
      first.push_back({int64_t(i) * 60'000, 4.25 + wiggle, 4.30 + wiggle});
      second.push_back({int64_t(i) * 60'000, 4.24 + wiggle, 4.29 + wiggle});
    }
    for (const auto& [at, value] : c.Far) first[at].Buy = value;
    ChartData data;
    data.Series = {SeriesOf("a", 0, first), SeriesOf("b", 1, second)};
    const ChartRange range = RangeOf(data);
    std::vector<size_t> leftOut;
    for (size_t i = 0; i < first.size(); ++i) {
      if (range.Outside[0][i] & kBuyOutside) leftOut.push_back(i);
      EXPECT_FALSE(range.Outside[0][i] & kSellOutside);
      EXPECT_FALSE(range.Outside[1][i]);
    }
    EXPECT_EQ(leftOut, c.LeftOut);
    // The axis shows every reading it keeps, and no more than a margin beyond them.
    for (size_t i = 0; i < first.size(); ++i)
      if (!(range.Outside[0][i] & kBuyOutside)) {
        EXPECT_GE(first[i].Buy, range.Low);
        EXPECT_LE(first[i].Buy, range.High);
      }
    EXPECT_TRUE(leftOut.size() < c.Far.size() || range.High - range.Low < 0.2);
  }
  // An office all of whose readings lie far from the others' is its own level.
  std::vector<ChartPoint> low, high;
  for (int i = 0; i < 50; ++i) {
    low.push_back({i * 60'000LL, 4.25, 4.30});
    high.push_back({i * 60'000LL, 42.5, 43.0});
  }
  ChartData two;
  two.Series = {SeriesOf("a", 0, low), SeriesOf("b", 1, {high.data(), 2})};
  const ChartRange range = RangeOf(two);
  EXPECT_FALSE(range.Outside[1][0] || range.Outside[1][1]);
  EXPECT_GE(range.High, 43.0);
}

TEST(Chart, TheSvgHoldsAnyOfficesKeyAsWellFormedText) {
  const std::string dir = devkit::MakeTempDir("ravo-chart-");
  const std::vector<ChartPoint> points = {{0, 4.25, 4.30}, {60'000, 4.26, 4.31}};
  ChartData data;
  data.Currency = "EUR";
  data.Series = {SeriesOf("<b>&\"x'\x01\xff", 7, points)};
  ASSERT_TRUE(DrawChart(data, ChartFormat::Svg, dir + "/eur.svg").Ok());
  const std::string svg = devkit::ReadFile(dir + "/eur.svg");
  EXPECT_NE(svg.find(">&lt;b&gt;&amp;&quot;x&apos;\xef\xbf\xbd\xef\xbf\xbd</text>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("data-office=\"&lt;b&gt;&amp;&quot;x&apos;\xef\xbf\xbd\xef\xbf\xbd\""),
            std::string::npos);
  EXPECT_EQ(svg.find('\x01'), std::string::npos);
  EXPECT_EQ(svg.find("<b>"), std::string::npos);
  devkit::RemoveTree(dir);
}

TEST(Chart, NothingToDrawOrNowhereToWriteIsAFailureThatLeavesNoFile) {
  const std::string dir = devkit::MakeTempDir("ravo-chart-");
  ChartData empty;
  empty.Currency = "GBP";
  base::Result<void> drawn = DrawChart(empty, ChartFormat::Png, dir + "/gbp.png");
  ASSERT_FALSE(drawn.Ok());
  EXPECT_EQ(drawn.Error->Text, "no readings of GBP to draw");

  const std::vector<ChartPoint> points = {{0, 4.25, 4.30}, {60'000, 4.26, 4.31}};
  ChartData data;
  data.Currency = "EUR";
  data.Series = {SeriesOf(utilities::kOffices[0].Key, 0, points)};
  drawn = DrawChart(data, ChartFormat::Png, dir + "/missing/eur.png");
  ASSERT_FALSE(drawn.Ok());
  EXPECT_EQ(drawn.Error->Text,
            "cannot write the chart " + dir + "/missing/eur.png: No such file or directory");

  // A folder where the chart should go: the chart drawn beside it is taken away again.
  std::filesystem::create_directory(dir + "/eur.svg");
  drawn = DrawChart(data, ChartFormat::Svg, dir + "/eur.svg");
  ASSERT_FALSE(drawn.Ok());
  EXPECT_TRUE(drawn.Error->Text.starts_with("cannot write the chart " + dir + "/eur.svg: "))
      << drawn.Error->Text;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  devkit::RemoveTree(dir);
}

}  // namespace
}  // namespace ravo::rates
