/*
 * Writes a chart picture as a standalone SVG document by appending to one string. SvgOf lays down
 * the header, the title, the background and then the items in the picture's order, since SVG
 * paints later elements on top. Each kind of item has its own function, and these share the
 * helpers for numbers, colours, classes and escaped text, so a change in a helper reaches the
 * whole document. Nothing is laid out here: coordinates arrive in pixels, and the view box has the
 * picture's own size.
 */
#include "chart_svg.h"

#include <charconv>
#include <string_view>

#include "base/utf8.h"

namespace ravo::rates {
namespace {

constexpr std::string_view kFontFamily = "Kanit, sans-serif";

std::string_view ClassOf(ChartRole role) {
  switch (role) {
    case ChartRole::Grid:
      return "grid";
    case ChartRole::Axis:
      return "axis";
    case ChartRole::Legend:
      return "legend";
    case ChartRole::Buy:
      return "buy";
    case ChartRole::Sell:
      return "sell";
    case ChartRole::Mark:
      return "mark";
    case ChartRole::Beyond:
      return "beyond";
    case ChartRole::Label:
      return "label";
    case ChartRole::Title:
      return "title";
    case ChartRole::Tick:
      return "tick";
  }
  return "";
}

// A coordinate with at most two decimals, without zeros at the end: "84", "100.5".
void AppendNumber(std::string& out, double v) {
  char text[32];
  // Unlike printf, to_chars ignores the locale, so the decimal separator stays a dot, as SVG
  // needs.
  const auto [end, error] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
  std::string_view s(text, error == std::errc() ? size_t(end - text) : 0);
  // Zeros go only after a point, which also stops the loop: "84.00" becomes "84." and then "84",
  // while "100.50" becomes "100.5". The check also keeps back() away from an empty text.
  if (s.find('.') != std::string_view::npos) {
    while (s.back() == '0') s.remove_suffix(1);
    if (s.back() == '.') s.remove_suffix(1);
  }
  // A tiny negative such as -0.001 rounds to "-0.00" and is stripped to "-0".
  if (s == "-0") s = "0";
  out += s;
}

void AppendColour(std::string& out, toolkit::Color c) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '#';
  for (const uint8_t channel : {c.R, c.G, c.B}) {
    out += kHex[channel >> 4];
    out += kHex[channel & 15];
  }
}

// A text as XML character data or an attribute's value: the five special characters as
// references, and what XML cannot hold (controls, bytes that are not UTF-8, the non-characters
// U+FFFE and U+FFFF) as U+FFFD.
void AppendEscaped(std::string& out, std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const base::Utf8Step step = base::DecodeUtf8(text, at);
    const char32_t c = step.CodePoint;
    // Moves on before the validity check, so that an invalid step is passed over as well, provided
    // the decoder's length is never zero.
    at += step.Length;
    if (!step.Valid || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f ||
        c == 0xfffe || c == 0xffff) {
      base::AppendUtf8(out, 0xfffd);
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        base::AppendUtf8(out, c);
    }
  }
}

// The name goes out unescaped, so pass only literals that are valid attribute names.
void AppendAttribute(std::string& out, std::string_view name, double value) {
  out.append(" ").append(name).append("=\"");
  AppendNumber(out, value);
  out += '"';
}

// The class, and the office a thing draws where it draws one.
void AppendWhat(std::string& out, ChartRole role, std::string_view office) {
  out.append(" class=\"").append(ClassOf(role)).append("\"");
  if (office.empty()) return;
  out += " data-office=\"";
  AppendEscaped(out, office);
  out += '"';
}

// A path's data: a line through the points, a new piece from each of `starts`.
void AppendPath(std::string& out, const std::vector<ChartPt>& points, bool closed,
                const std::vector<size_t>& starts = {}) {
  out += " d=\"";
  // `next` moves only when its start is reached, so the starts must ascend and be above 0; one out
  // of order would block those after it. Four points with a start at 2 give M L M L.
  size_t next = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const bool piece = i == 0 || (next < starts.size() && starts[next] == i);
    if (piece && i > 0) ++next;
    out += piece ? 'M' : 'L';
    AppendNumber(out, points[i].X);
    out += ' ';
    AppendNumber(out, points[i].Y);
  }
  if (closed) out += 'Z';
  out += '"';
}

void AppendStroke(std::string& out, const ChartStroke& s) {
  out += "<path";
  AppendWhat(out, s.Role, s.Office);
  // An SVG path is filled in black by default, which would turn an open line into a solid area.
  out += " fill=\"none\" stroke=\"";
  AppendColour(out, s.Colour);
  out += '"';
  AppendAttribute(out, "stroke-width", s.Width);
  out += " stroke-linejoin=\"bevel\" stroke-linecap=\"round\"";
  AppendPath(out, s.Points, false, s.Starts);
  out += "/>\n";
}

void AppendMark(std::string& out, const ChartMark& m) {
  const bool circle = m.Shape == MarkShape::Circle;
  out += circle ? "<circle" : "<path";
  AppendWhat(out, m.Role, m.Office);
  if (circle) {
    AppendAttribute(out, "cx", m.At.X);
    AppendAttribute(out, "cy", m.At.Y);
    AppendAttribute(out, "r", m.Radius);
  } else {
    // The path is closed so that the rim also runs along the side from the last corner to the
    // first.
    AppendPath(out, CornersOf(m), true);
  }
  out += " fill=\"";
  AppendColour(out, m.Colour);
  // The rim is centred on the edge, so it reaches half a pixel beyond the marker's radius.
  out += "\" stroke=\"#ffffff\" stroke-width=\"1\"/>\n";
}

void AppendText(std::string& out, const ChartText& t) {
  out += "<text";
  AppendWhat(out, t.Role, t.Office);
  AppendAttribute(out, "x", t.At.X);
  AppendAttribute(out, "y", t.At.Y);
  out.append(" font-family=\"").append(kFontFamily).append("\"");
  AppendAttribute(out, "font-size", t.SizePx);
  // Start is SVG's default, so the attribute is left out for it.
  if (t.Anchor != ChartAnchor::Start)
    out += t.Anchor == ChartAnchor::Middle ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
  // No stroke said outright: ImageMagick's renderer would outline the glyphs in black.
  out += " fill=\"";
  AppendColour(out, t.Colour);
  out += "\" stroke=\"none\">";
  AppendEscaped(out, t.Text);
  out += "</text>\n";
}

}  // namespace

std::string SvgOf(const ChartPicture& picture) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  AppendAttribute(out, "width", picture.Width);
  AppendAttribute(out, "height", picture.Height);
  out += " viewBox=\"0 0 ";
  AppendNumber(out, picture.Width);
  out += ' ';
  AppendNumber(out, picture.Height);
  out += "\">\n";
  // The first text with the title role also becomes the document's name, which viewers can show as
  // a tooltip or to screen readers. It is still drawn as text by the loop below.
  for (const ChartItem& item : picture.Items)
    if (const auto* t = std::get_if<ChartText>(&item); t && t->Role == ChartRole::Title) {
      out += "<title>";
      AppendEscaped(out, t->Text);
      out += "</title>\n";
      break;
    }
  // Comes before the items, or it would cover them. Without x and y it starts at the origin.
  out += "<rect";
  AppendAttribute(out, "width", picture.Width);
  AppendAttribute(out, "height", picture.Height);
  out += " fill=\"";
  AppendColour(out, picture.Background);
  out += "\"/>\n";
  // An item holds one alternative, so at most one of these tests succeeds. A kind added to
  // ChartItem needs its own line here, or it is dropped without an error.
  for (const ChartItem& item : picture.Items) {
    if (const auto* s = std::get_if<ChartStroke>(&item)) AppendStroke(out, *s);
    if (const auto* m = std::get_if<ChartMark>(&item)) AppendMark(out, *m);
    if (const auto* t = std::get_if<ChartText>(&item)) AppendText(out, *t);
  }
  out += "</svg>\n";
  return out;
}

}  // namespace ravo::rates
