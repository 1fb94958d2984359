#include "toolkit/font.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <span>
#include <string>

namespace toolkit {

// Everything one face needs, released together.
struct FaceData {
  std::shared_ptr<const void> Bytes;  // the face's own copy; none for bytes that stay in memory
  FT_Library Library = nullptr;
  FT_Face Ft = nullptr;
  hb_font_t* Hb = nullptr;
  std::shared_ptr<_cairo_font_face> Cairo;
  int Upem = 1000;
  FaceMetrics Units;  // in font units

  FaceData() = default;
  FaceData(const FaceData&) = delete;
  FaceData& operator=(const FaceData&) = delete;
  ~FaceData() { hb_font_destroy(Hb); }
};

namespace {

// FreeType's own error strings are compiled out of the distribution's library.
std::string FtErrorText(FT_Error e) {
  switch (e) {
    case FT_Err_Unknown_File_Format:
      return "the data is in no font format that FreeType knows";
    case FT_Err_Invalid_File_Format:
    case FT_Err_Invalid_Table:
    case FT_Err_Invalid_Offset:
    case FT_Err_Array_Too_Large:
    case FT_Err_Table_Missing:
      return "the font data is damaged or incomplete (FreeType error " + std::to_string(e) + ")";
    case FT_Err_Invalid_Stream_Seek:
    case FT_Err_Invalid_Stream_Skip:
    case FT_Err_Invalid_Stream_Read:
    case FT_Err_Invalid_Stream_Operation:
    case FT_Err_Invalid_Frame_Operation:
    case FT_Err_Invalid_Frame_Read:
      return "the data ends before a font's tables do: it is cut short or not a font";
    case FT_Err_Out_Of_Memory:
      return "out of memory";
    default:
      return "FreeType error " + std::to_string(e);
  }
}

// The FreeType part (library, face, bytes) lives as long as cairo's face, which may outlive
// FaceData in cairo's caches; cairo calls this when it lets its face go.
struct FtOwner {
  std::shared_ptr<const void> Bytes;
  FT_Library Library;
  FT_Face Face;
};
void ReleaseFt(void* p) {
  auto* o = static_cast<FtOwner*>(p);
  FT_Done_Face(o->Face);
  FT_Done_FreeType(o->Library);
  delete o;
}
const cairo_user_data_key_t kFtOwnerKey{};

void ReleaseBytes(void* p) {
  delete static_cast<std::shared_ptr<const void>*>(p);
}

base::Failure ParseFailure(const std::string& why) {
  return base::NewFailure("Failed to parse font: " + why);
}

// Parses `bytes`, which `owner` keeps in memory (or nothing, when they stay there anyway) until
// the last of FreeType, HarfBuzz and cairo lets the face go.
base::Result<FontFace> Parse(std::span<const uint8_t> bytes,
                             const std::shared_ptr<const void>& owner) {
  if (bytes.empty()) return {{}, ParseFailure("the font data is empty")};

  FT_Library lib = nullptr;
  if (FT_Error e = FT_Init_FreeType(&lib)) return {{}, ParseFailure(FtErrorText(e))};
  FT_Face ft = nullptr;
  if (FT_Error e =
          FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &ft)) {
    FT_Done_FreeType(lib);
    return {{}, ParseFailure(FtErrorText(e))};
  }
  auto fail = [&](const std::string& why) -> base::Result<FontFace> {
    FT_Done_Face(ft);
    FT_Done_FreeType(lib);
    return {{}, ParseFailure(why)};
  };
  if (!FT_IS_SCALABLE(ft)) return fail("the face has no outlines");
  if (FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0)
    return fail("the face has no Unicode character map");
  if (ft->units_per_EM == 0) return fail("the face gives no units per em");

  auto data = std::make_shared<FaceData>();
  data->Bytes = owner;
  data->Library = lib;
  data->Ft = ft;
  data->Upem = ft->units_per_EM;

  // cairo takes over the FreeType face: it frees it through ReleaseFt when it is done with it.
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(ft, 0);
  auto* ftOwner = new FtOwner{owner, lib, ft};
  if (cairo_font_face_set_user_data(cf, &kFtOwnerKey, ftOwner, ReleaseFt) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cf);
    delete ftOwner;
    return fail("cairo cannot use the face");
  }
  data->Cairo.reset(cf, cairo_font_face_destroy);

  // HarfBuzz reads the same bytes through its own OpenType code, so shaping never touches the
  // FreeType face that cairo sizes for drawing.
  auto* keep = new std::shared_ptr<const void>(owner);
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                   keep, ReleaseBytes);
  hb_face_t* hbFace = hb_face_create(blob, 0);
  hb_blob_destroy(blob);
  data->Hb = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  hb_font_set_scale(data->Hb, data->Upem, data->Upem);

  hb_font_extents_t ext{};
  hb_font_get_h_extents(data->Hb, &ext);
  data->Units = {static_cast<float>(ext.ascender), static_cast<float>(-ext.descender),
                 static_cast<float>(ext.line_gap)};
  return {FontFace{std::move(data)}, {}};
}

}  // namespace

base::Result<FontFace> ParseFace(std::vector<uint8_t> bytes) {
  auto owned = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  return Parse(*owned, owned);
}

base::Result<FontFace> ParseLastingFace(std::span<const uint8_t> bytes) {
  return Parse(bytes, nullptr);
}

FaceMetrics MetricsAt(const FontFace& face, float sizePx) {
  if (!face.Data) return {};
  const float k = sizePx / static_cast<float>(face.Data->Upem);
  const FaceMetrics& u = face.Data->Units;
  return {u.Ascent * k, u.Descent * k, u.LineGap * k};
}

int UnitsPerEm(const FontFace& face) {
  return face.Data ? face.Data->Upem : 1000;
}

hb_font_t* HbFont(const FontFace& face) {
  return face.Data ? face.Data->Hb : nullptr;
}

std::shared_ptr<_cairo_font_face> CairoFace(const FontFace& face) {
  return face.Data ? face.Data->Cairo : nullptr;
}

}  // namespace toolkit
