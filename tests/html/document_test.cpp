// Parsing: the tree gumbo builds, the deadline that abandons a parse, and pages that are deep,
// odd or broken.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "html/document.h"
#include "html/selector.h"
#include "html/tree.h"
#include "support/repeat.h"

namespace {

using namespace std::chrono_literals;

size_t count(const html::Document& document, std::string_view selector) {
  return html::Query(document, html::CompileSelector(selector).Value).size();
}

using ravo::testing::Repeat;

TEST(Parse, RepairsMarkupAndDecodesReferences) {
  const auto parsed =
      html::Parse("<TABLE CLASS=k><TR><TD>a &amp; b&nbsp;<td>&#x41;&lt;", ravo::Clock::now() + 10s);
  ASSERT_TRUE(parsed.Ok());
  const auto cells =
      html::Query(*parsed.Value, html::CompileSelector("table.k > tbody > tr > td").Value);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(html::TextOf(cells[0]), "a & b\u00a0");
  EXPECT_EQ(html::TextOf(cells[1]), "A<");
  EXPECT_EQ(count(*parsed.Value, "html > head + body"), 1u);
}

TEST(Parse, EmptyAndNulBytes) {
  const auto empty = html::Parse("", ravo::Clock::now() + 10s);
  ASSERT_TRUE(empty.Ok());
  EXPECT_EQ(count(*empty.Value, "*"), 3u);  // html, head, body

  const std::string with_nul("<p id=a>x\0y</p><p title='\0'>\0</p>", 33);
  const auto parsed = html::Parse(with_nul, ravo::Clock::now() + 10s);
  ASSERT_TRUE(parsed.Ok());
  const auto ps = html::Query(*parsed.Value, html::CompileSelector("p").Value);
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(html::TextOf(ps[0]), "xy");  // the body drops NUL characters
  EXPECT_EQ(std::string(html::AttributeValue(ps[1], "title")), "\ufffd");
}

// gumbo's time grows with the square of the nesting depth: a page of 100 000 nested divs is
// abandoned at the deadline, its memory freed whole.
TEST(Parse, StopsAtTheDeadline) {
  const std::string page = Repeat("<div>", 100000);
  const auto start = ravo::Clock::now();
  const auto parsed = html::Parse(page, start + 200ms);
  ASSERT_FALSE(parsed.Ok());
  EXPECT_EQ(parsed.Error->Text, "time limit reached while parsing the page");
  EXPECT_LT(ravo::Clock::now() - start,
            20s);  // the bound is the deadline; this only rules out a hang

  const auto late = html::Parse("<p>x</p>", start - 1s);
  ASSERT_FALSE(late.Ok());
}

// A million nested elements that gumbo builds quickly: the tree is walked, queried and freed
// without recursion.
TEST(Parse, MillionDeepTreeIsQueriedAndFreed) {
  const std::string page = "<p id=top><svg>" + Repeat("<g>", 1000000) + "<text id=leaf>deep";
  auto parsed = html::Parse(page, ravo::Clock::now() + 120s);
  ASSERT_TRUE(parsed.Ok()) << parsed.Error->Text;
  const auto leaf = html::Query(*parsed.Value, html::CompileSelector("p svg g > g text").Value);
  ASSERT_EQ(leaf.size(), 1u);
  EXPECT_EQ(html::TextOf(html::Root(*parsed.Value)), "deep");
  EXPECT_EQ(count(*parsed.Value, "g:empty, #top ~ *, svg + g"), 0u);
  EXPECT_EQ(count(*parsed.Value, "body g"), 1000000u);
  parsed.Value.reset();
}

// Random bytes, random fragments of markup and every prefix of a page parse without harm.
TEST(Parse, RandomAndTruncatedPages) {
  std::mt19937 random(20240611);
  const std::string_view pieces[] = {
      "<table",     " class=\"", "<tr>",     "<td>", "</td>",     "</tr>", "<b>",   "</b>",
      "<!--",       "-->",       "&nbsp;",   "&#",   "<![CDATA[", "]]>",   "<svg>", "<math>",
      "<template>", "<select>",  "\xff",     "\xc3", "\0",        "'",     "\"",    ">",
      "<",          "=",         "<script>", "</",   "x"};
  for (int round = 0; round < 200; ++round) {
    std::string page;
    const int length = static_cast<int>(random() % 400);
    for (int i = 0; i < length; ++i) {
      if (random() % 3 == 0) {
        page.push_back(static_cast<char>(random() % 256));
      } else {
        page.append(pieces[random() % std::size(pieces)]);
      }
    }
    const auto parsed = html::Parse(page, ravo::Clock::now() + 10s);
    ASSERT_TRUE(parsed.Ok());
    count(*parsed.Value, "table tbody tr td b, span[style='x'], :root > body :empty");
    html::TextOf(html::Root(*parsed.Value));
  }
  const std::string page =
      "<html><body><table class=\"kursy_walut\"><tbody><tr><td><img src=a.png></td><td>EUR</td>"
      "<td>euro</td><td>428.40</td><td>436.90</td></tr></tbody></table><!-- end --></body></html>";
  for (size_t cut = 0; cut <= page.size(); ++cut) {
    const auto parsed = html::Parse(page.substr(0, cut), ravo::Clock::now() + 10s);
    ASSERT_TRUE(parsed.Ok());
    count(*parsed.Value, "table.kursy_walut tbody tr");
  }
}

}  // namespace
