// The embedded store and the program's two-face collection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "ravo/main/fonts.h"
#include "ravo/main/theme.h"
#include "ravo/reading_data/readers.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/languages.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/translations.h"
#include "support/faces.h"
#include "toolkit/label.h"
#include "toolkit/theme.h"

namespace {

using ravo::reading_data::GetFont;
using ravo::testing::FamilyName;
using ravo::testing::GlyphIndex;

// The exact byte counts catch a cut or replaced file, so they change together with the fonts.
TEST(GetFont, ReturnsWholeFilesByExactPath) {
  const auto poppins = GetFont("fonts/Poppins-Regular.ttf");
  ASSERT_TRUE(poppins.Ok()) << poppins.Error->Text;
  EXPECT_EQ(poppins.Value.size(), 158240u);
  const auto kanit = GetFont("fonts/Kanit-Regular.ttf");
  ASSERT_TRUE(kanit.Ok());
  EXPECT_EQ(kanit.Value.size(), 169744u);
  // TrueType outlines start with the version 1.0 tag.
  EXPECT_EQ(std::vector<uint8_t>(kanit.Value.begin(), kanit.Value.begin() + 4),
            (std::vector<uint8_t>{0, 1, 0, 0}));
}

TEST(GetFont, MissingPathsFailWithThePathAndTheStoresReason) {
  // The first two paths differ from a stored one only in letter case or a leading slash, so
  // neither may be normalised. "%w" has to come back unchanged in the message, which shows that
  // the path is not taken as a format.
  for (const std::string path : {"fonts/kanit-regular.ttf", "/fonts/Kanit-Regular.ttf",
                                 "fonts/Nope.ttf", "", "fonts/%w.ttf"}) {
    const auto r = GetFont(path);
    ASSERT_FALSE(r.Ok()) << path;
    EXPECT_TRUE(r.Value.empty());
    EXPECT_EQ(r.Error->Text, "\nFailed to read font file at path: '" + path +
                                 "': no such file in the embedded font store");
    // The reason is also kept alone in Cause, without the path that the outer text adds.
    ASSERT_NE(r.Error->Cause, nullptr);
    EXPECT_EQ(r.Error->Cause->Text, "no such file in the embedded font store");
  }
}

// Loads the collection once for the whole suite; the tests share it through the static pointer,
// which is valid from SetUpTestSuite until TearDownTestSuite deletes it.
struct Collection : ::testing::Test {
  static void SetUpTestSuite() {
    auto r = ravo::main::loadFontCollection();
    ASSERT_TRUE(r.Ok()) << r.Error->Text;
    faces = new toolkit::FontCollection(std::move(r.Value));
  }
  static void TearDownTestSuite() { delete faces; }
  static toolkit::FontCollection* faces;
};
toolkit::FontCollection* Collection::faces = nullptr;

// The order matters to the tests below, which take index 0 as the normal face and index 1 as the
// bold one. The descriptors leave the family name empty and differ only in the last field, 0
// against 300, while the family names checked here come from the faces themselves.
TEST_F(Collection, KanitNormalThenRubikScribbleBold) {
  ASSERT_EQ(faces->size(), 2u);
  const toolkit::FontDescriptor normal{"", toolkit::FontStyle::Regular, 0};
  const toolkit::FontDescriptor bold{"", toolkit::FontStyle::Regular, 300};
  EXPECT_EQ((*faces)[0].Font, normal);
  EXPECT_EQ((*faces)[1].Font, bold);
  EXPECT_EQ(FamilyName((*faces)[0].Face), "Kanit");
  EXPECT_EQ(FamilyName((*faces)[1].Face), "Rubik Scribble");
}

// Every character the program shows must come from both faces, never as a missing-glyph box.
TEST_F(Collection, BothFacesCoverEveryTextOfTheProgram) {
  // The buttons' texts from their tables, the panel's own characters, and every translation.
  std::vector<std::string> texts = {"PLN", "0123456789", ".:,- "};
  for (const ravo::utilities::LanguageFacts& l : ravo::utilities::kLanguages)
    texts.emplace_back(l.Code);
  for (const ravo::utilities::CurrencyFacts& c : ravo::utilities::kCurrencies)
    texts.emplace_back(c.Label);
  for (const ravo::utilities::OfficeButton& o : ravo::utilities::kOfficeButtons)
    texts.emplace_back(o.Label);
  // Marks where the labels end and the translations begin, so that the two sources can be counted
  // apart.
  const size_t buttons = texts.size();
  for (const auto& [lang, table] : ravo::utilities::translations)
    for (const auto& [key, text] : table) texts.push_back(text);
  // The sum is 11, so at least 12 texts are needed: the three literals and nine labels. The next
  // check asks for at least 18 translations. Without these, empty tables would let the loops below
  // pass with little or nothing checked.
  ASSERT_GT(buttons, 3 + 3 * 3 - 1u) << "the tables' labels are all there";
  ASSERT_GT(texts.size(), buttons + 3 * 6 - 1) << "and the translations";
  for (const toolkit::FontEntry& e : *faces) {
    for (const std::string& text : texts) {
      // The index moves by whole characters, not bytes: a two-byte letter advances it by 2.
      // Validity is asserted before the step is used, so malformed text ends the test there.
      for (size_t i = 0; i < text.size();) {
        const base::Utf8Step step = base::DecodeUtf8(text, i);
        ASSERT_TRUE(step.Valid) << "not UTF-8 at byte " << i << " of \"" << text << "\"";
        const char32_t c = step.CodePoint;
        i += step.Length;
        // Glyph 0 is the font's missing-glyph box. EXPECT lets the loop go on, so one run reports
        // all the characters a face lacks.
        EXPECT_NE(GlyphIndex(e.Face, c), 0u)
            << FamilyName(e.Face) << " lacks U+" << std::hex << static_cast<uint32_t>(c) << " of \""
            << text << "\"";
      }
    }
  }
}

TEST_F(Collection, BoldAndNormalTextsAreDrawnWithDifferentFaces) {
  const toolkit::UiTheme theme = ravo::main::NewAppTheme(*faces);
  toolkit::Ops ops;
  // Both labels record into the same ops list, so the order of the LayoutLabel calls decides that
  // entry 0 is the bold title and entry 1 the body text.
  toolkit::LayoutContext ctx{{0, 0, 1000, 1000}, {}, {}, &ops, nullptr};
  toolkit::LabelStyle title = toolkit::Headline(theme, "Ravo");
  // The weight is what should select the second face; the family is the same theme's for both
  // labels.
  title.Font.Weight = toolkit::weight::kBold;
  title.TextSizeSp = 90;
  toolkit::LayoutLabel(ctx, title);
  toolkit::LayoutLabel(ctx, toolkit::Body(theme, "Ravo"));
  ASSERT_EQ(ops.List.size(), 2u);
  const auto& bold = std::get<toolkit::OpGlyphs>(ops.List[0]);
  const auto& normal = std::get<toolkit::OpGlyphs>(ops.List[1]);
  EXPECT_EQ(bold.Face, toolkit::CairoFace((*faces)[1].Face));
  EXPECT_EQ(normal.Face, toolkit::CairoFace((*faces)[0].Face));
  // The faces map the same letters to their own glyphs.
  ASSERT_EQ(bold.Glyphs.size(), 4u);
  // "Ravo" has four letters and each gives one glyph, so index 0 is the R in both runs.
  ASSERT_EQ(normal.Glyphs.size(), 4u);
  // Glyph ids belong to one face, so each R is looked up in the face that drew it.
  EXPECT_EQ(bold.Glyphs[0].Id, GlyphIndex((*faces)[1].Face, U'R'));
  EXPECT_EQ(normal.Glyphs[0].Id, GlyphIndex((*faces)[0].Face, U'R'));
}

// Empty input has a message of its own, while five bytes of plain text are reported as data that
// ends too early.
TEST(ParseFace, RejectsWhatIsNotAFont) {
  const struct {
    std::vector<uint8_t> Bytes;
    const char* Text;
  } cases[] = {
      {{}, "Failed to parse font: the font data is empty"},
      {{'h', 'e', 'l', 'l', 'o'},
       "Failed to parse font: the data ends before a font's tables do: it is cut short or not a "
       "font"},
  };
  for (const auto& c : cases) {
    const auto r = toolkit::ParseFace(c.Bytes);
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.Error->Text, c.Text);
  }
  // A real font cut short is damaged, not unknown.
  const auto kanit = GetFont("fonts/Kanit-Regular.ttf").Value;
  // The first 64 bytes hold the 12-byte header and three whole 16-byte table records, so the start
  // looks like a font but the tables are gone. Only the common prefix is checked, which leaves the
  // parser free in how it words the damage.
  const auto r = toolkit::ParseFace({kanit.begin(), kanit.begin() + 64});
  ASSERT_FALSE(r.Ok());
  EXPECT_NE(r.Error->Text.find("Failed to parse font: "), std::string::npos);
}

}  // namespace
