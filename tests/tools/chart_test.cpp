// The history's chart, drawn into real PNG and SVG files and read back: its size, each office's
// colour where its buy and sell lines must be, its texts, and a file that cannot be written.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "chart.h"
#include "devkit/process.h"
#include "ravo/utilities/office_table.h"

namespace ravo::rates {
namespace {

using devkit::MakeTempDir;
using devkit::ReadFile;
using devkit::RemoveTree;

// A day of five-minute readings for each office of the table, each at its own level, moving a
// little. The readings stay for the whole test program, since a chart's data only views them.
ChartData Day() {
  static const std::vector<std::vector<ChartPoint>> points = [] {
    std::vector<std::vector<ChartPoint>> all(utilities::kOffices.size());
    const int64_t start = 1'767'600'000'000;  // 2026-01-05, in milliseconds
    for (size_t o = 0; o < all.size(); ++o)
      for (int i = 0; i < 288; ++i) {
        const double wiggle = 0.002 * std::sin(i / 10.0);
        all[o].push_back(
            {start + i * 300'000LL, 4.20 + 0.05 * o + wiggle, 4.40 + 0.05 * o + wiggle});
      }
    return all;
  }();
  ChartData data;
  data.Currency = "EUR";
  for (size_t o = 0; o < utilities::kOffices.size(); ++o)
    data.Series.push_back({utilities::kOffices[o].Key, o, points[o]});
  return data;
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

// Whether the colour shows within a few pixels of (x, y): a line is anti-aliased, and a dashed
// one has gaps.
bool ColourNear(cairo_surface_t* image, double x, double y, toolkit::Color c) {
  for (int dx = -8; dx <= 8; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      if (Near(PixelAt(image, int(std::lround(x)) + dx, int(std::lround(y)) + dy), c, 24))
        return true;
  return false;
}

TEST(Chart, EachOfficesLinesInItsColourWhereTheirRatesAre) {
  const std::string dir = devkit::MakeTempDir("ravo-chart-");
  const ChartData data = Day();
  const std::string png = dir + "/eur.png";
  const base::Result<void> drawn = DrawChart(data, ChartFormat::Png, png);
  ASSERT_TRUE(drawn.Ok()) << drawn.Error->Text;

  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), kChartWidth);
  EXPECT_EQ(cairo_image_surface_get_height(image), kChartHeight);
  const ChartFrame frame = FrameOf(data, kChartWidth, kChartHeight);
  for (const ChartSeries& s : data.Series) {
    SCOPED_TRACE(s.Office);
    const toolkit::Color colour = ChartColour(s.Colour);
    for (const size_t i : {size_t{20}, size_t{144}, size_t{270}}) {
      const ChartPoint& p = s.Points[i];
      EXPECT_TRUE(ColourNear(image, XOf(frame, p.At), YOf(frame, p.Buy), colour)) << "buy " << i;
      EXPECT_TRUE(ColourNear(image, XOf(frame, p.At), YOf(frame, p.Sell), colour)) << "sell " << i;
    }
    // Between its buy and its sell line the office's colour is nowhere.
    const double middle = (s.Points[144].Buy + s.Points[144].Sell) / 2;
    EXPECT_FALSE(ColourNear(image, XOf(frame, s.Points[144].At), YOf(frame, middle), colour));
  }
  // The colours stay apart from each other.
  for (size_t a = 0; a < data.Series.size(); ++a)
    for (size_t b = a + 1; b < data.Series.size(); ++b)
      EXPECT_FALSE(
          Near({ChartColour(a).R, ChartColour(a).G, ChartColour(a).B}, ChartColour(b), 60));

  // Texts: the title above the plot and the labels beside and under it are inked.
  auto inked = [&](int x0, int y0, int x1, int y1) {
    int dark = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Pixel p = PixelAt(image, x, y);
        dark += p.R + p.G + p.B < 3 * 140;
      }
    return dark;
  };
  EXPECT_GT(inked(int(frame.Left), 0, kChartWidth / 2, int(frame.Top) - 40), 200) << "title";
  EXPECT_GT(inked(0, int(frame.Top), int(frame.Left) - 2, int(frame.Bottom)), 100) << "rates";
  EXPECT_GT(inked(int(frame.Left), int(frame.Bottom) + 4, int(frame.Right), kChartHeight), 200)
      << "dates";
  cairo_surface_destroy(image);

  const std::string svg = dir + "/eur.svg";
  ASSERT_TRUE(DrawChart(data, ChartFormat::Svg, svg).Ok());
  const std::string text = devkit::ReadFile(svg);
  EXPECT_TRUE(text.starts_with("<?xml")) << text.substr(0, 100);
  EXPECT_NE(text.find("width=\"" + std::to_string(kChartWidth)), std::string::npos);
  EXPECT_NE(text.find("height=\"" + std::to_string(kChartHeight)), std::string::npos);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2)
      << "nothing but the two charts";
  devkit::RemoveTree(dir);
}

TEST(Chart, NothingToDrawOrNowhereToWriteIsAFailureThatLeavesNoFile) {
  const std::string dir = devkit::MakeTempDir("ravo-chart-");
  ChartData empty;
  empty.Currency = "GBP";
  base::Result<void> drawn = DrawChart(empty, ChartFormat::Png, dir + "/gbp.png");
  ASSERT_FALSE(drawn.Ok());
  EXPECT_EQ(drawn.Error->Text, "no readings of GBP to draw");

  drawn = DrawChart(Day(), ChartFormat::Png, dir + "/missing/eur.png");
  ASSERT_FALSE(drawn.Ok());
  EXPECT_EQ(drawn.Error->Text,
            "cannot write the chart " + dir + "/missing/eur.png: No such file or directory");

  // A folder where the chart should go: the chart drawn beside it is taken away again.
  std::filesystem::create_directory(dir + "/eur.svg");
  drawn = DrawChart(Day(), ChartFormat::Svg, dir + "/eur.svg");
  ASSERT_FALSE(drawn.Ok());
  EXPECT_TRUE(drawn.Error->Text.starts_with("cannot write the chart " + dir + "/eur.svg: "))
      << drawn.Error->Text;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  devkit::RemoveTree(dir);
}

}  // namespace
}  // namespace ravo::rates
