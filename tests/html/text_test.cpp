// White space, words and upper case by the Unicode rules, and the texts and cells taken from a
// parsed page, bytes that are not UTF-8 included.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "html/document.h"
#include "html/selector.h"
#include "html/text.h"
#include "html/tree.h"

namespace {

std::unique_ptr<html::Document> parse(std::string_view page) {
  auto parsed = html::Parse(page, ravo::Clock::now() + std::chrono::seconds(30));
  EXPECT_TRUE(parsed.Ok());
  return std::move(parsed.Value);
}

std::vector<html::Element> query(const GumboNode* start, std::string_view selector) {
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
  for (const Case& c : cases) {
    EXPECT_EQ(html::Trim(c.In), c.Out) << c.In;
  }
}

TEST(Text, SplitsWords) {
  using Words = std::vector<std::string_view>;
  EXPECT_EQ(html::Words(""), Words{});
  EXPECT_EQ(html::Words(" \u00a0\n "), Words{});
  EXPECT_EQ(html::Words("1 EUR"), (Words{"1", "EUR"}));
  EXPECT_EQ(html::Words("\u3000Euro\u00a0\u00a0EUR\n"), (Words{"Euro", "EUR"}));
  EXPECT_EQ(html::Words("a\xff b"), (Words{"a\xff", "b"}));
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
  const auto document = parse(
      "<table><tr id=row><th>head</th><td>a<!-- no -->b<b> c</b></td>"
      "<td><table><tr><td>inner</td></tr></table></td><td>&nbsp;4.25&#160;</td></tr></table>"
      "<p>x<b>y<b>z</b></b></p><svg><![CDATA[cd]]></svg>");
  const std::vector<html::Element> rows = query(html::Root(*document), "#row");
  ASSERT_EQ(rows.size(), 1u);
  const std::vector<html::Element> cells = html::Cells(rows[0]);
  ASSERT_EQ(cells.size(), 4u);  // th is no cell; the nested table's cell is
  EXPECT_EQ(html::TextOf(cells[0]), "ab c");
  EXPECT_EQ(html::TextOf(cells[2]), "inner");
  EXPECT_EQ(html::TextOf(html::Cell(rows[0], 3)),
            "\u00a0"
            "4.25\u00a0");
  EXPECT_EQ(html::Trim(html::TextOf(html::Cell(rows[0], 3))), "4.25");
  EXPECT_EQ(html::Cell(rows[0], 4), nullptr);
  EXPECT_EQ(html::TextOf(nullptr), "");
  EXPECT_TRUE(html::Cells(nullptr).empty());
  // An element inside another one of the list counts twice.
  EXPECT_EQ(html::Text(query(html::Root(*document), "p b")), "yzz");
  EXPECT_EQ(html::TextOf(query(html::Root(*document), "svg")[0]), "cd");
}

// Bytes that are not UTF-8 reach the texts as they were: lone bytes of a single-byte page, a
// cut-off sequence, overlong forms, and the private-use characters that stand for such bytes
// while gumbo parses.
TEST(Text, KeepsBytesThatAreNotUtf8) {
  const std::string odd_text =
      "z\xb3oty \xa3\xb1 \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xf4\x8f\xba\x80 \xf4\x8f\xbb\xbf "
      "\xf0\x9f\x98\x80\xe2\x82";
  const std::string page = "<p id=\"x\xb3\" title=\"" + odd_text + "\">" + odd_text +
                           "</p><p>&#xA3;\xa3</p><p>\xef\xbf\xbd</p>";
  const auto document = parse(page);
  const std::vector<html::Element> ps = query(html::Root(*document), "p");
  ASSERT_EQ(ps.size(), 3u);
  EXPECT_EQ(html::TextOf(ps[0]), odd_text);
  EXPECT_EQ(std::string(html::AttributeValue(ps[0], "title")), odd_text);
  EXPECT_EQ(std::string(html::AttributeValue(ps[0], "id")), "x\xb3");
  EXPECT_EQ(html::TextOf(ps[1]), "\u00a3\xa3");
  EXPECT_EQ(html::TextOf(ps[2]), "\ufffd");
  EXPECT_EQ(query(html::Root(*document), "[title*='\xb1']").size(), 1u);
}

}  // namespace
