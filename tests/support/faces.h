// What a parsed font face holds, read through HarfBuzz's view of it, for tests of the program's
// font collection.
#pragma once

#include <hb-ot.h>
#include <hb.h>

#include <cstdint>
#include <string>

#include "toolkit/font.h"

namespace ravo::testing {

// The face's glyph for a character, 0 when the face lacks it.
inline uint32_t GlyphIndex(const toolkit::FontFace& face, char32_t c) {
  hb_font_t* font = toolkit::HbFont(face);
  hb_codepoint_t glyph = 0;
  if (font == nullptr || !hb_font_get_nominal_glyph(font, c, &glyph)) return 0;
  return glyph;
}

// The face's family name as its name table gives it: the typographic family where the face
// names one, else the family.
inline std::string FamilyName(const toolkit::FontFace& face) {
  hb_font_t* font = toolkit::HbFont(face);
  if (font == nullptr) return {};
  hb_face_t* names = hb_font_get_face(font);
  for (hb_ot_name_id_t id : {HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY, HB_OT_NAME_ID_FONT_FAMILY}) {
    unsigned size = hb_ot_name_get_utf8(names, id, HB_LANGUAGE_INVALID, nullptr, nullptr);
    if (size == 0) continue;
    std::string name(size + 1, '\0');
    size += 1;
    hb_ot_name_get_utf8(names, id, HB_LANGUAGE_INVALID, &size, name.data());
    name.resize(size);
    return name;
  }
  return {};
}

}  // namespace ravo::testing
