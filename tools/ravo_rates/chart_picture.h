// The chart as a picture: data in, a list of what to draw out, in pixels and in drawing order,
// for the PNG's painter (chart_paint.h) and the SVG's writer (chart_svg.h) alike. Made in parts:
// the title, the legend, the value axis, the time axis, the lines with their marks, the marks of
// readings beyond the axis, the labels of the latest rates.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "chart.h"
#include "chart_scale.h"

namespace ravo::rates {

struct ChartPt {
  double X = 0, Y = 0;
};

// What a drawn thing is, for the SVG's class names (and a reader of the SVG).
enum class ChartRole { Grid, Axis, Legend, Buy, Sell, Mark, Beyond, Label, Title, Tick };

// Open lines through the points, with round ends: one, or pieces that begin at `Starts` (the
// dashes of a sell line, cut here rather than left to the renderer: some SVG renderers draw
// every line solid).
struct ChartStroke {
  ChartRole Role = ChartRole::Grid;
  std::string_view Office;  // the series it draws, or empty
  std::vector<ChartPt> Points;
  std::vector<size_t> Starts;  // of the pieces after the first, ascending; empty: one line
  toolkit::Color Colour;
  double Width = 1;
};

// The marker shapes that tell the offices apart where their lines lie on each other: one per
// office, by its colour's place.
enum class MarkShape { Circle, Square, Diamond, TriangleUp, TriangleDown };
MarkShape MarkShapeOf(size_t colour);

// A filled marker with a white rim, centred at `At`.
struct ChartMark {
  ChartRole Role = ChartRole::Mark;
  std::string_view Office;
  MarkShape Shape = MarkShape::Circle;
  ChartPt At;
  double Radius = 0;
  toolkit::Color Colour;
};
// The corners of a marker other than a circle, clockwise from the top or top left.
std::vector<ChartPt> CornersOf(const ChartMark& mark);

enum class ChartAnchor { Start, Middle, End };

// A text on one line with its baseline at `At.Y`, starting, centred or ending at `At.X`.
struct ChartText {
  ChartRole Role = ChartRole::Label;
  std::string_view Office;
  std::string Text;
  ChartPt At;
  int SizePx = 15;
  ChartAnchor Anchor = ChartAnchor::Start;
  toolkit::Color Colour;
};

using ChartItem = std::variant<ChartStroke, ChartMark, ChartText>;

struct ChartPicture {
  int Width = 0, Height = 0;
  toolkit::Color Background;
  ChartFrame Plot;
  std::vector<ChartItem> Items;  // drawn in this order, later on top
};

// The width of a text in pixels at a size, as it will be drawn.
using MeasureText = std::function<double(std::string_view text, int sizePx)>;

// The picture of `data` (at least one point) at `width` × `height` pixels.
ChartPicture PictureOf(const ChartData& data, const MeasureText& measure, int width, int height);

}  // namespace ravo::rates
