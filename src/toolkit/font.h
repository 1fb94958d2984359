// Font descriptors, parsed faces and the ordered collection that the text shaper draws from.
//
// A face is parsed from bytes in memory (never from the system's fonts). The bytes, FreeType's
// face, HarfBuzz's font and cairo's font face are kept together and freed when the last user of
// any of them lets go: cairo may keep its face in its own caches past our last reference.
#pragma once

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/failure.h"

struct hb_font_t;

namespace toolkit {

enum class FontStyle { Regular = 0, Italic = 1 };

// Weights on the toolkit's scale: the CSS weight minus 400.
namespace weight {
inline constexpr int kThin = -300;
inline constexpr int kExtraLight = -200;
inline constexpr int kLight = -100;
inline constexpr int kNormal = 0;
inline constexpr int kMedium = 100;
inline constexpr int kSemiBold = 200;
inline constexpr int kBold = 300;
inline constexpr int kExtraBold = 400;
inline constexpr int kBlack = 500;
}  // namespace weight

struct FontDescriptor {
  std::string Typeface;  // empty: any typeface
  FontStyle Style = FontStyle::Regular;
  int Weight = weight::kNormal;
  friend bool operator==(const FontDescriptor&, const FontDescriptor&) = default;
};

struct FaceData;

// A parsed face; cheap to copy (shared).
struct FontFace {
  std::shared_ptr<const FaceData> Data;
};

struct FontEntry {
  FontDescriptor Font;
  FontFace Face;
};

// The faces a shaper may use, in order; the first one also measures empty text.
using FontCollection = std::vector<FontEntry>;

// Vertical metrics in pixels for a text size in pixels; Descent is positive (below the baseline).
struct FaceMetrics {
  float Ascent = 0, Descent = 0, LineGap = 0;
};

// Parses one font face (the first in the data) with FreeType. Fails with a text that says what
// was wrong: not a font, damaged, no outlines, no Unicode character map.
base::Result<FontFace> ParseFace(std::vector<uint8_t> bytes);
// The same for bytes that stay in memory, unchanged, for the rest of the process (a font built
// into the program): the face reads them where they are instead of keeping a copy.
base::Result<FontFace> ParseLastingFace(std::span<const uint8_t> bytes);

FaceMetrics MetricsAt(const FontFace& face, float sizePx);
int UnitsPerEm(const FontFace& face);

// What the shaper and the rasteriser use.
hb_font_t* HbFont(const FontFace& face);  // scaled to font units (units per em)
std::shared_ptr<cairo_font_face_t> CairoFace(const FontFace& face);

}  // namespace toolkit
