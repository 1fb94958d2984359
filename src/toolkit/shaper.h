// Text shaping and line layout over the faces of one FontCollection.
//
// The shaper only ever uses the faces it was given: it has no access to the system's fonts, so
// a character that no face has is drawn as the face's missing-glyph box, never from elsewhere.
// Shaped paragraphs are cached (in font units, so one entry serves every size), which makes a
// frame that shows the same texts cheap; cairo caches the glyph rasters. A shaper belongs to
// one thread (the frame loop).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/font.h"
#include "toolkit/ops.h"

struct hb_buffer_t;

namespace toolkit {

// Text alignment within the width a text element takes.
enum class TextAlign { Start = 0, End = 1, Middle = 2 };

// One glyph of a shaped paragraph, in font units; Cluster is the byte offset of its text.
struct ShapedGlyph {
  uint32_t Id;
  uint32_t Cluster;
  int32_t Advance, OffsetX, OffsetY;
};

// A paragraph (text without mandatory line breaks) shaped once, with the line-break
// opportunities of its bytes (libunibreak's codes, one per byte).
struct ShapedParagraph {
  std::vector<ShapedGlyph> Glyphs;
  std::vector<char> Breaks;
};

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using ParagraphCache =
    std::unordered_map<std::string, ShapedParagraph, StringHash, std::equal_to<>>;

struct TextShaper {
  FontCollection Faces;
  std::vector<ParagraphCache> Cache;  // one per face
  size_t Cached = 0;
  std::shared_ptr<hb_buffer_t> Buffer;  // reused for every shaping call
};

// A shaper over exactly these faces (at least one).
std::shared_ptr<TextShaper> NewShaper(FontCollection faces);

// The index of the face that serves `want`: entries of the wanted typeface if any has it, then
// of the wanted style if any has it, then the nearest weight as CSS font matching picks it.
size_t PickFace(const TextShaper& s, const FontDescriptor& want);

// The shaped paragraph, from the cache when the same text was shaped with the face before.
const ShapedParagraph& ShapeParagraph(TextShaper& s, size_t face, std::string_view text);

struct TextParams {
  FontDescriptor Font;
  int SizePx = 16;
  int MaxWidth = 0;          // lines wrap within it
  float LineSpacing = 1.2f;  // baseline to baseline, times the text size
};

// One laid-out line: the bytes of the text it shows, its glyphs in the layout's list, its ink
// width (trailing blanks excluded) and its baseline from the top.
struct TextLine {
  size_t Begin = 0, End = 0;
  size_t FirstGlyph = 0, GlyphCount = 0;
  float Width = 0;
  int BaselineY = 0;
};

// A text broken into lines. Glyph X is relative to its line's start, Y is the line's baseline.
// Width and Height are the union of the glyph boxes, rounded up; Baseline is the first line's,
// measured up from the bottom. An empty text (or a lone line feed) has no glyphs and is one line
// high by the first face's ascent, descent and line gap, each rounded up.
struct TextLayout {
  size_t Face = 0;
  std::vector<GlyphPos> Glyphs;
  std::vector<TextLine> Lines;
  int Width = 0, Height = 0, Baseline = 0;
};

TextLayout LayoutText(TextShaper& s, std::string_view text, const TextParams& p);

}  // namespace toolkit
