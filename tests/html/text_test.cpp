// White space, words and upper case by the Unicode rules, and the texts and cells taken from a
// parsed page, bytes that are not UTF-8 included.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "html/document.h"
#include "html/selector.h"
#include "html/text.h"
#include "html/tree.h"
#include "support/cells.h"

namespace {

using ravo::testing::Cell;

std::unique_ptr<html::Document> Parse(std::string_view page) {
  auto parsed = html::Parse(std::string(page), base::Clock::now() + std::chrono::seconds(30));
  EXPECT_TRUE(parsed.Ok());
  return std::move(parsed.Value);
}

std::vector<html::Element> Query(const GumboNode* start, std::string_view selector) {
  auto compiled = html::CompileSelector(selector);
  EXPECT_TRUE(compiled.Ok()) << selector;
  return html::Query(start, compiled.Value);
}

TEST(Text, TrimsEveryUnicodeWhiteSpace) {
  struct Case {
    std::string_view In, Out;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\n\v\f\r", ""},
      {"\u0085\u00a0 4.25\u00a0\u1680", "4.25"},
      {"\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a x \u2028\u2029\u202f"
       "\u205f\u3000",
       "x"},
      {"a \u00a0 b", "a \u00a0 b"},
      {"\u200b x \u200b", "\u200b x \u200b"},  // zero width space is no White_Space
      {"\xa0"
       "4.25\xa0",
       "\xa0"
       "4.25\xa0"},          // lone bytes, not U+00A0
      {"\xc2 x", "\xc2 x"},  // a cut-off sequence is a character, kept
      {" \xe2\x80", "\xe2\x80"},
      {"\x80\x80\x80\x80\x80 ", "\x80\x80\x80\x80\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(html::Trim(c.In), c.Out) << c.In;
}

TEST(Text, FirstAndLastWords) {
  struct Case {
    std::string_view In, First, Last;
  };
  const Case cases[] = {
      {"", "", ""},
      {" \u00a0\n ", "", ""},
      {"EUR", "EUR", "EUR"},
      {"1 EUR", "1", "EUR"},
      {"\u3000Euro\u00a0\u00a0EUR\n", "Euro", "EUR"},
      {"a\xff b\xc2", "a\xff", "b\xc2"},
      {"EUR (euro) \u2003", "EUR", "(euro)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(html::FirstWord(c.In), c.First) << c.In;
    EXPECT_EQ(html::LastWord(c.In), c.Last) << c.In;
  }
}

// The texts of a list of elements, nested ones repeating the text inside them, in any order and
// with repeats: the texts of the elements one by one, or nothing past the limit.
TEST(Text, TextsOfNestedElements) {
  const auto document = Parse(
      "<p><b id=1>a<b id=2>b<i id=3>c</i><b id=4>d</b></b>e</b><b id=5>f<template id=6><b>t</b>"
      "</template></b></p><svg><text id=7>g</text></svg>");
  const auto all = Query(html::Root(*document), "[id]");
  ASSERT_EQ(all.size(), 7u);
  const std::vector<std::vector<size_t>> lists = {
      {0, 1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1, 0}, {1, 0, 1, 3}, {0, 0, 2, 2}, {5}, {}, {3, 6, 0}};
  for (const std::vector<size_t>& list : lists) {
    std::vector<html::Element> elements;
    std::string expected;
    for (size_t i : list) {
      elements.push_back(all[i]);
      expected += html::TextOf(all[i]);
    }
    EXPECT_EQ(html::Text(elements, expected.size()), expected);
    if (expected.empty()) continue;
    EXPECT_EQ(html::Text(elements, expected.size() - 1), std::nullopt);
  }
  EXPECT_EQ(html::Text(all, 100), "abcdebcdcdfg");
}

TEST(Text, UpperCasesBySimpleMapping) {
  EXPECT_EQ(html::ToUpper("eur usd 1.5"), "EUR USD 1.5");
  EXPECT_EQ(html::ToUpper("złoty żółć ąę"), "ZŁOTY ŻÓŁĆ ĄĘ");
  EXPECT_EQ(html::ToUpper("straße ǆ ﬃ"), "STRAßE Ǆ ﬃ");  // simple mapping: ß and ﬃ stay
  EXPECT_EQ(html::ToUpper("µ ÿ ı ſ"), "Μ Ÿ I S");
  EXPECT_EQ(html::ToUpper("ωάδ абв ǳ"), "ΩΆΔ АБВ Ǳ");
  EXPECT_EQ(html::ToUpper("𐐨𞤢"), "𐐀𞤀");  // beyond the BMP
  EXPECT_EQ(html::ToUpper("\xff"
                          "eur\xc3"),
            "\xff"
            "EUR\xc3");
  EXPECT_EQ(html::SimpleUpper(U'Ⓐ'), U'Ⓐ');
  EXPECT_EQ(html::SimpleUpper(U'ⓐ'), U'Ⓐ');
  EXPECT_EQ(html::SimpleUpper(0x10FFFF), char32_t{0x10FFFF});
}

TEST(Text, TakesTextsOfElementsAndCellsOfRows) {
  const auto document = Parse(
      "<table><tr id=row><th>head</th><td>a<!-- no -->b<b> c</b></td>"
      "<td><table><tr><td>inner</td></tr></table></td><td>&nbsp;4.25&#160;</td></tr></table>"
      "<p>x<b>y<b>z</b></b></p><svg><![CDATA[cd]]></svg>");
  const std::vector<html::Element> rows = Query(html::Root(*document), "#row");
  ASSERT_EQ(rows.size(), 1u);
  const std::vector<html::Element> cells = html::Cells(rows[0]);
  ASSERT_EQ(cells.size(), 4u);  // th is no cell; the nested table's cell is
  EXPECT_EQ(html::TextOf(cells[0]), "ab c");
  EXPECT_EQ(html::TextOf(cells[2]), "inner");
  EXPECT_EQ(html::TextOf(Cell(rows[0], 3)),
            "\u00a0"
            "4.25\u00a0");
  EXPECT_EQ(html::Trim(html::TextOf(Cell(rows[0], 3))), "4.25");
  EXPECT_EQ(Cell(rows[0], 4), nullptr);
  EXPECT_EQ(html::TextOf(nullptr), "");
  EXPECT_TRUE(html::Cells(nullptr).empty());
  // An element inside another one of the list counts twice.
  EXPECT_EQ(html::Text(Query(html::Root(*document), "p b"), 100), "yzz");
  EXPECT_EQ(html::TextOf(Query(html::Root(*document), "svg")[0]), "cd");
}

// Bytes that are not UTF-8 reach the texts as they were: lone bytes of a single-byte page, a
// cut-off sequence, overlong forms, and the private-use characters that stand for such bytes
// while gumbo parses.
TEST(Text, KeepsBytesThatAreNotUtf8) {
  const std::string oddText =
      "z\xb3oty \xa3\xb1 \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xf4\x8f\xba\x80 \xf4\x8f\xbb\xbf "
      "\xf0\x9f\x98\x80\xe2\x82";
  const std::string page = "<p id=\"x\xb3\" title=\"" + oddText + "\">" + oddText +
                           "</p><p>&#xA3;\xa3</p><p>\xef\xbf\xbd</p>";
  const auto document = Parse(page);
  const std::vector<html::Element> ps = Query(html::Root(*document), "p");
  ASSERT_EQ(ps.size(), 3u);
  EXPECT_EQ(html::TextOf(ps[0]), oddText);
  EXPECT_EQ(std::string(html::AttributeValue(ps[0], "title")), oddText);
  EXPECT_EQ(std::string(html::AttributeValue(ps[0], "id")), "x\xb3");
  EXPECT_EQ(html::TextOf(ps[1]), "\u00a3\xa3");
  EXPECT_EQ(html::TextOf(ps[2]), "\ufffd");
  EXPECT_EQ(Query(html::Root(*document), "[title*='\xb1']").size(), 1u);
}

// Characters that the current HTML standard keeps although they are parse errors: controls
// other than ASCII white space and NUL, and noncharacters (gumbo follows an older edition and
// turns them into U+FFFD). Each case is written raw into a text and into an attribute value,
// and both must come back as `Expected`. Character references follow the standard's numeric
// character reference rules, in decoding places only.
struct KeptCase {
  std::string_view Name;
  std::string Raw;
  std::string Expected;
};

void PrintTo(const KeptCase& c, std::ostream* out) {
  *out << c.Name;
}

class KeepsCharacters : public testing::TestWithParam<KeptCase> {};

TEST_P(KeepsCharacters, InTextsAndAttributeValues) {
  const KeptCase& c = GetParam();
  const auto document = Parse("<p title=\"" + c.Raw + "\">" + c.Raw + "</p>");
  const std::vector<html::Element> ps = Query(html::Root(*document), "p");
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(html::TextOf(ps[0]), c.Expected);
  ASSERT_NE(html::AttributeValue(ps[0], "title"), nullptr);
  EXPECT_EQ(std::string(html::AttributeValue(ps[0], "title")), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    CurrentStandard, KeepsCharacters,
    testing::Values(
        KeptCase{"C0Controls", "a\x01\x02\x03\x04\x05\x06\x07\x08|\x0e\x0f\x10\x1b\x1f",
                 "a\x01\x02\x03\x04\x05\x06\x07\x08|\x0e\x0f\x10\x1b\x1f"},
        KeptCase{"VerticalTab", "EUR\v", "EUR\v"}, KeptCase{"Delete", "4.28\x7f", "4.28\x7f"},
        KeptCase{"C1Controls", "\u0080\u0081\u0085\u008d\u009f", "\u0080\u0081\u0085\u008d\u009f"},
        KeptCase{"BmpNoncharacters", "\ufdd0\ufdef\ufffe\uffff", "\ufdd0\ufdef\ufffe\uffff"},
        KeptCase{"PlaneNoncharacters", "\U0001fffe\U0001ffff\U0008fffe\U0010fffe\U0010ffff",
                 "\U0001fffe\U0001ffff\U0008fffe\U0010fffe\U0010ffff"},
        KeptCase{"NeighboursAlwaysKept", "\t\n\f \u00a0\ufdcf\ufdf0\ufffd\U0001fffd",
                 "\t\n\f \u00a0\ufdcf\ufdf0\ufffd\U0001fffd"},
        // The private-use characters that stand for these while gumbo parses, in a page of
        // their own: they come back as themselves.
        KeptCase{"EscapeBlockOfThePage", "\U0010fe00\U0010fe05\U0010fe7e\U0010fe7f\U0010fe80",
                 "\U0010fe00\U0010fe05\U0010fe7e\U0010fe7f\U0010fe80"},
        // Carriage returns still become line feeds, next to kept characters too.
        KeptCase{"CarriageReturns", "a\rb\r\nc\n\rd\x01\r\n\x01\r\u0085",
                 "a\nb\nc\n\nd\x01\n\x01\n\u0085"},
        KeptCase{"AmongBytesThatAreNotUtf8", "z\xb3\x01\xff\x85\xc2", "z\xb3\x01\xff\x85\xc2"},
        // Numeric references: 0x80-0x9F through the windows-1252 table, other controls and
        // noncharacters kept, NUL, surrogates and values beyond U+10FFFF U+FFFD.
        KeptCase{"ReferencesToControls", "&#x85;&#127;&#x81;&#x0B;&#1;&#13;&#x9F;",
                 "\u2026\x7f\u0081\v\x01\r\u0178"},
        KeptCase{"ReferencesToNoncharacters", "&#xFDD0;&#xfffe;&#x10FFFF;&#131071;",
                 "\ufdd0\ufffe\U0010ffff\U0001ffff"},
        KeptCase{"ReferencesReplaced", "&#0;&#x110000;&#xD800;&#1114112;",
                 "\ufffd\ufffd\ufffd\ufffd"},
        // Values too large for a 32-bit integer: still U+FFFD, not what is left after overflow.
        KeptCase{"ReferencesBeyondInt",
                 "&#x100000041;|&#4294967361;|&#X80000000;rest|&#xFFFFFFFF;y",
                 "\ufffd|\ufffd|\ufffdrest|\ufffdy"},
        KeptCase{"ReferencesBeyondIntUnterminated", "&#xFFFFFFFE &#99999999999a;&#x00000000000041;",
                 "\ufffd \ufffda;A"},
        // References to the private-use characters that the parse uses: still themselves.
        KeptCase{"ReferencesToTheEscapeBlock", "&#x10FE05;&#x10fe7e;&#1113727;&#x10FEb3;|&#x10FE80",
                 "\U0010fe05\U0010fe7e\U0010fe7f\U0010feb3|\U0010fe80"},
        KeptCase{"ReferencesToTheEscapeBlockAmongBytes", "\xb3&#x10FEb3;\x01&#x10FE01;",
                 "\xb3\U0010feb3\x01\U0010fe01"}),
    [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.Name); });

// Where the standard decodes no references, their text stays as written, however large.
TEST(Text, KeepsReferencesWhereNoneAreDecoded) {
  const std::string refs = "&#x100000041;&#x10FE05;&#4294967361;&#x85;";
  const auto document = Parse("<script>" + refs + "</script><style>" + refs + "</style><!--" +
                              refs + "--><p " + "a" + refs + "=1 id=p>x</p>");
  EXPECT_EQ(html::TextOf(Query(html::Root(*document), "script")[0]), refs);
  EXPECT_EQ(html::TextOf(Query(html::Root(*document), "style")[0]), refs);
  const std::vector<html::Element> ps = Query(html::Root(*document), "#p");
  ASSERT_EQ(ps.size(), 1u);
  // Attribute names are lower-cased (ASCII only).
  EXPECT_NE(html::AttributeValue(ps[0], "a&#x100000041;&#x10fe05;&#4294967361;&#x85;"), nullptr);
}

// Names: a control character in a tag or attribute name is part of the name, as the standard
// says; two attribute names that differ only there are two attributes.
TEST(Text, KeepsControlsInNames) {
  const auto document = Parse(
      "<x-a\x01z id=t1></x-a\x01z><x-b\vz id=t2></x-b\vz><x-\xb3 id=t3></x-\xb3>"
      "<x-\u0085 id=t4></x-\u0085><p id=p a\x01=1 a\x02=2 b\x7f=3>" +
      std::string("<x-\0z id=t5>", 12));
  const std::vector<html::Element> all = Query(html::Root(*document), "[id]");
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(html::ElementName(all[5]), "x-\ufffdz");  // NUL, as the tokenizer turns it
  EXPECT_EQ(html::ElementName(all[0]), "x-a\x01z");
  EXPECT_EQ(html::ElementName(all[1]), "x-b\vz");
  EXPECT_EQ(html::ElementName(all[2]), "x-\xb3");
  EXPECT_EQ(html::ElementName(all[3]), "x-\u0085");
  ASSERT_NE(html::AttributeValue(all[4], "a\x01"), nullptr);
  EXPECT_EQ(std::string(html::AttributeValue(all[4], "a\x01")), "1");
  ASSERT_NE(html::AttributeValue(all[4], "a\x02"), nullptr);
  EXPECT_EQ(std::string(html::AttributeValue(all[4], "a\x02")), "2");
  ASSERT_NE(html::AttributeValue(all[4], "b\x7f"), nullptr);
  EXPECT_EQ(Query(html::Root(*document), "x-a\\1 z").size(), 1u);
}

// The text of an element and the cells of a row leave out what lies inside a template (its
// contents are no part of the document's tree); an SVG "template" is an ordinary element.
TEST(Text, SkipsTemplateContents) {
  struct Case {
    std::string_view Page, Text;
    size_t Cells;
  };
  const Case cases[] = {
      {"<p id=x>EUR<template>X</template></p>", "EUR", 0},
      {"<p id=x>a<template>b<template>c</template>d</template>e</p>", "ae", 0},
      {"<template id=x>X<b>Y</b></template>", "", 0},
      {"<table><tr id=x><td>EUR<template>X<td>in</td></template></td><td>1</td></tr></table>",
       "EUR1", 2},
      {"<table><tr id=x><td></td><template><td>9</td><td>9</td></template><td>2</td></tr></table>",
       "2", 2},
      {"<p id=x><svg><template>svg</template></svg></p>", "svg", 0},
  };
  for (const Case& c : cases) {
    const auto document = Parse(c.Page);
    const std::vector<html::Element> found = Query(html::Root(*document), "#x");
    ASSERT_EQ(found.size(), 1u) << c.Page;
    EXPECT_EQ(html::TextOf(found[0]), c.Text) << c.Page;
    EXPECT_EQ(html::Cells(found[0]).size(), c.Cells) << c.Page;
  }
}

}  // namespace
