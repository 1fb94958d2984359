#include "toolkit/shaper.h"

#include <hb.h>
#include <linebreak.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace toolkit {

namespace {

// More distinct texts than a screen shows: past it the cache starts again from empty.
constexpr size_t kCacheLimit = 1024;

void InitLinebreak() {
  static std::once_flag once;
  std::call_once(once, init_linebreak);
}

// CSS font matching on weights (toolkit scale: normal 0, medium 100).
size_t NearestWeight(const TextShaper& s, const std::vector<size_t>& cands, int w) {
  auto best = [&](auto accept, auto better) {
    size_t found = SIZE_MAX;
    for (size_t i : cands) {
      const int cw = s.Faces[i].Font.Weight;
      if (!accept(cw)) continue;
      if (found == SIZE_MAX || better(cw, s.Faces[found].Font.Weight)) found = i;
    }
    return found;
  };
  auto nearestUp = [](int a, int b) { return a < b; };
  auto nearestDown = [](int a, int b) { return a > b; };
  size_t i = SIZE_MAX;
  if (w >= weight::kNormal && w <= weight::kMedium) {
    i = best([&](int c) { return c >= w && c <= weight::kMedium; }, nearestUp);
    if (i == SIZE_MAX) i = best([&](int c) { return c < w; }, nearestDown);
    if (i == SIZE_MAX) i = best([&](int c) { return c > weight::kMedium; }, nearestUp);
  } else if (w < weight::kNormal) {
    i = best([&](int c) { return c <= w; }, nearestDown);
    if (i == SIZE_MAX) i = best([&](int c) { return c > w; }, nearestUp);
  } else {
    i = best([&](int c) { return c >= w; }, nearestUp);
    if (i == SIZE_MAX) i = best([&](int c) { return c < w; }, nearestDown);
  }
  return i == SIZE_MAX ? cands.front() : i;
}

// The bytes that end a paragraph: LF, CR, VT, FF, NEL, LS, PS.
size_t TrimBreakChars(std::string_view t) {
  size_t n = t.size();
  for (;;)
    if (n >= 1 && (t[n - 1] == '\n' || t[n - 1] == '\r' || t[n - 1] == '\v' || t[n - 1] == '\f'))
      --n;
    else if (n >= 2 && t.substr(n - 2, 2) == "\xC2\x85")
      n -= 2;
    else if (n >= 3 &&
             (t.substr(n - 3, 3) == "\xE2\x80\xA8" || t.substr(n - 3, 3) == "\xE2\x80\xA9"))
      n -= 3;
    else
      return n;
}

// Whether a mandatory line break follows byte i: after LF, VT, FF, CR (not in CR LF), NEL, LS
// and PS, as the Unicode line breaking rules have it.
bool EndsParagraph(std::string_view t, size_t i) {
  const char c = t[i];
  if (c == '\n' || c == '\v' || c == '\f') return true;
  if (c == '\r') return i + 1 >= t.size() || t[i + 1] != '\n';
  if (i >= 1 && t.substr(i - 1, 2) == "\xC2\x85") return true;
  return i >= 2 && (t.substr(i - 2, 3) == "\xE2\x80\xA8" || t.substr(i - 2, 3) == "\xE2\x80\xA9");
}

bool IsBlank(std::string_view t) {
  return std::all_of(
      t.begin(), t.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A run of glyphs that belong to one cluster: the unit that lines are made of.
struct Unit {
  size_t Begin, End;         // bytes of the paragraph
  size_t FirstGlyph, Count;  // glyphs of the paragraph
  float Width;
  bool Blank;
  bool BreakAfter;
};

std::vector<Unit> UnitsOf(const ShapedParagraph& sp, std::string_view text, float scale) {
  std::vector<Unit> units;
  const auto& g = sp.Glyphs;
  for (size_t i = 0; i < g.size();) {
    size_t j = i;
    float w = 0;
    while (j < g.size() && g[j].Cluster == g[i].Cluster) w += static_cast<float>(g[j++].Advance);
    units.push_back(Unit{g[i].Cluster, 0, i, j - i, w * scale, false, false});
    i = j;
  }
  for (size_t k = 0; k < units.size(); ++k) {
    size_t end = k + 1 < units.size() ? units[k + 1].Begin : text.size();
    if (end <= units[k].Begin) end = std::min(text.size(), units[k].Begin + 1);  // never backwards
    units[k].End = end;
    units[k].Blank = IsBlank(text.substr(units[k].Begin, end - units[k].Begin));
    units[k].BreakAfter =
        end > 0 && end <= sp.Breaks.size() &&
        (sp.Breaks[end - 1] == LINEBREAK_ALLOWBREAK || sp.Breaks[end - 1] == LINEBREAK_MUSTBREAK);
  }
  return units;
}

struct LineSpan {
  size_t First, Last;  // units [First, Last)
};

// Greedy breaking: as many words as fit on a line; a word is split between clusters only when
// it does not fit on a line of its own.
std::vector<LineSpan> BreakLines(const std::vector<Unit>& u, float maxW) {
  std::vector<LineSpan> lines;
  constexpr float kSlack = 0.01f;  // rounding of scaled advances
  size_t i = 0;
  while (i < u.size()) {
    const size_t start = i;
    float width = 0;  // everything placed so far, blanks included
    while (i < u.size()) {
      size_t e = i;  // the word [i, e]: units up to the next break opportunity
      while (e + 1 < u.size() && !u[e].BreakAfter) ++e;
      float ink = 0, full = 0;
      for (size_t k = i; k <= e; ++k) {
        full += u[k].Width;
        if (!u[k].Blank) ink = full;
      }
      if (width + ink <= maxW + kSlack) {
        width += full;
        i = e + 1;
        continue;
      }
      if (i == start) {
        // The word alone is too wide: take clusters while they fit, at least one.
        float w = u[i].Width;
        ++i;
        while (i <= e && w + u[i].Width <= maxW + kSlack) w += u[i++].Width;
      }
      break;
    }
    lines.push_back({start, i});
  }
  return lines;
}

}  // namespace

std::shared_ptr<TextShaper> NewShaper(FontCollection faces) {
  InitLinebreak();
  auto s = std::make_shared<TextShaper>();
  s->Cache.resize(faces.size());
  s->Faces = std::move(faces);
  s->Buffer.reset(hb_buffer_create(), hb_buffer_destroy);
  return s;
}

size_t PickFace(const TextShaper& s, const FontDescriptor& want) {
  if (s.Faces.empty()) return 0;
  std::vector<size_t> cands;
  if (!want.Typeface.empty()) {
    for (size_t i = 0; i < s.Faces.size(); ++i)
      if (s.Faces[i].Font.Typeface == want.Typeface) cands.push_back(i);
  }
  if (cands.empty())
    for (size_t i = 0; i < s.Faces.size(); ++i) cands.push_back(i);
  std::vector<size_t> styled;
  for (size_t i : cands)
    if (s.Faces[i].Font.Style == want.Style) styled.push_back(i);
  if (!styled.empty()) cands = std::move(styled);
  return NearestWeight(s, cands, want.Weight);
}

const ShapedParagraph& ShapeParagraph(TextShaper& s, size_t face, std::string_view text) {
  ParagraphCache& cache = s.Cache.at(face);
  if (auto it = cache.find(text); it != cache.end()) return it->second;
  if (s.Cached >= kCacheLimit) {
    for (ParagraphCache& c : s.Cache) c.clear();
    s.Cached = 0;
  }

  ShapedParagraph sp;
  hb_buffer_t* buf = s.Buffer.get();
  hb_buffer_clear_contents(buf);
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0,
                     static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buf);
  // Lines are assembled left to right in text order.
  hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
  hb_shape(HbFont(s.Faces[face].Face), buf, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  sp.Glyphs.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    sp.Glyphs.push_back(
        {info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset});
  }
  sp.Breaks.resize(text.size());
  if (!text.empty()) {
    set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(text.data()), text.size(), nullptr,
                        sp.Breaks.data());
  }
  ++s.Cached;
  return cache.emplace(std::string(text), std::move(sp)).first->second;
}

TextLayout LayoutText(TextShaper& s, std::string_view text, const TextParams& p) {
  TextLayout out;
  if (s.Faces.empty()) return out;
  out.Face = PickFace(s, p.Font);
  const FontFace& face = s.Faces[out.Face].Face;
  const float size = static_cast<float>(p.SizePx);
  const float scale = size / static_cast<float>(UnitsPerEm(face));

  if (text.empty() || text == "\n") {
    const FaceMetrics m = MetricsAt(s.Faces.front().Face, size);
    const int ascent = static_cast<int>(std::ceil(m.Ascent));
    out.Height =
        ascent + static_cast<int>(std::ceil(m.Descent)) + static_cast<int>(std::ceil(m.LineGap));
    out.Baseline = out.Height - ascent;
    out.Lines.push_back({0, text.size(), 0, 0, 0, ascent});
    return out;
  }

  const FaceMetrics m = MetricsAt(face, size);
  const int ascent = static_cast<int>(std::ceil(m.Ascent));
  const float lineStep = p.LineSpacing * size;
  const float maxW = static_cast<float>(std::max(0, p.MaxWidth));

  // Paragraphs end at mandatory breaks; a break at the very end starts no new line.
  size_t begin = 0;
  float widest = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!EndsParagraph(text, i) && i + 1 != text.size()) continue;
    const std::string_view para = text.substr(begin, i + 1 - begin);
    const std::string_view body = para.substr(0, TrimBreakChars(para));
    const size_t base = begin;
    begin = i + 1;

    auto newLine = [&](size_t b, size_t e) -> TextLine& {
      const int idx = static_cast<int>(out.Lines.size());
      const int y = ascent + static_cast<int>(std::lround(static_cast<float>(idx) * lineStep));
      out.Lines.push_back({base + b, base + e, out.Glyphs.size(), 0, 0, y});
      return out.Lines.back();
    };
    if (body.empty()) {
      newLine(0, 0);
      continue;
    }
    const ShapedParagraph& sp = ShapeParagraph(s, out.Face, body);
    const std::vector<Unit> units = UnitsOf(sp, body, scale);
    for (const LineSpan& span : BreakLines(units, maxW)) {
      size_t last = span.Last;  // trailing blanks are not drawn and take no width
      while (last > span.First && units[last - 1].Blank) --last;
      TextLine& line =
          newLine(units[span.First].Begin,
                  span.Last > span.First ? units[span.Last - 1].End : units[span.First].Begin);
      float x = 0;
      for (size_t k = span.First; k < last; ++k) {
        for (size_t g = units[k].FirstGlyph; g < units[k].FirstGlyph + units[k].Count; ++g) {
          const ShapedGlyph& sg = sp.Glyphs[g];
          out.Glyphs.push_back(
              {sg.Id, x + static_cast<float>(sg.OffsetX) * scale,
               static_cast<float>(line.BaselineY) - static_cast<float>(sg.OffsetY) * scale});
          x += static_cast<float>(sg.Advance) * scale;
        }
      }
      line.GlyphCount = out.Glyphs.size() - line.FirstGlyph;
      line.Width = x;
      widest = std::max(widest, x);
    }
  }
  out.Width = static_cast<int>(std::ceil(widest - 0.001f));
  out.Height = out.Lines.back().BaselineY + static_cast<int>(std::ceil(m.Descent));
  out.Baseline = out.Height - ascent;
  return out;
}

}  // namespace toolkit
