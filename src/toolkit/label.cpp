/*
 * Builds label styles from a theme and turns a style into shaped text, one glyph op and a size.
 * LayoutLabel decides whether an accessible node wraps the label; either way PaintLabel does the
 * measuring and painting.
 */
#include "toolkit/label.h"

#include <cmath>

#include "toolkit/accessible.h"

namespace toolkit {

LabelStyle MakeLabel(const UiTheme& theme, float sizeSp, std::string text) {
  LabelStyle s;
  s.Text = std::move(text);
  s.C = theme.Palette.Fg;
  s.TextSizeSp = sizeSp;
  s.Font = FontDescriptor{theme.Face, FontStyle::Regular, weight::kNormal};
  // The style borrows the shaper, so something must keep it alive until layout.
  s.Shaper = theme.Shaper.get();
  return s;
}

LabelStyle Body(const UiTheme& theme, std::string text) {
  return MakeLabel(theme, theme.TextSizeSp, std::move(text));
}

LabelStyle Headline(const UiTheme& theme, std::string text) {
  LabelStyle s = MakeLabel(theme, theme.TextSizeSp * 96 / 16, std::move(text));
  s.Font.Weight = weight::kLight;
  return s;
}

namespace {

bool Blank(const std::string& text) {
  return text.find_first_not_of(" \t\n\r") == std::string::npos;
}

LayoutSize PaintLabel(LayoutContext& ctx, const LabelStyle& s) {
  if (!s.Shaper) return Constrain(ctx.C, {});
  TextParams p;
  p.Font = s.Font;
  p.SizePx = Sp(ctx.M, s.TextSizeSp);
  p.MaxWidth = ctx.C.MaxW;
  const TextLayout t = LayoutText(*s.Shaper, s.Text, p);
  const LayoutSize size = Constrain(ctx.C, {t.Width, t.Height, 0});
  // Empty or fully transparent text paints nothing but still takes up its measured size.
  if (!t.Glyphs.empty() && s.C.A != 0) {
    OpGlyphs op{
        CairoFace(s.Shaper->Faces[t.Face].Face), static_cast<float>(p.SizePx), {0, 0}, {}, s.C};
    op.Glyphs.reserve(t.Glyphs.size());
    for (const TextLine& line : t.Lines) {
      float dx = 0;
      // Measured against the constrained width, so a minimum width also moves lines: 100 px with a
      // 61 px line gives 39 for End, and 19 for Middle, floored to whole pixels.
      const float room = static_cast<float>(size.Width) - line.Width;
      if (s.Alignment == TextAlign::End) dx = std::floor(room);
      if (s.Alignment == TextAlign::Middle) dx = std::floor(room / 2);
      for (size_t g = line.FirstGlyph; g < line.FirstGlyph + line.GlyphCount; ++g) {
        GlyphPos gp = t.Glyphs[g];
        gp.X += dx;
        op.Glyphs.push_back(gp);
      }
    }
    Add(*ctx.O, std::move(op));
  }
  // Text stays at the top when the height is constrained: height 20 and baseline 5 put it 15 down,
  // so a 30 px box reports 15.
  const int firstBaseline = t.Height - t.Baseline;
  return {size.Width, size.Height, std::max(0, size.Height - firstBaseline)};
}

}  // namespace

LayoutSize LayoutLabel(LayoutContext& ctx, const LabelStyle& s) {
  if (!s.Describe || !Describing(ctx) || Blank(s.Text)) return PaintLabel(ctx, s);
  AccessibleNode node;
  node.Role = s.Role;
  node.Name = s.Text;
  node.Level = s.HeadingLevel;
  return Describe(ctx, std::move(node), [&s](LayoutContext& c) { return PaintLabel(c, s); });
}

}  // namespace toolkit
