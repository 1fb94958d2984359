// Parsing: the tree gumbo builds, the deadline that abandons a parse, and pages that are deep,
// odd or broken.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "base/clock.h"
#include "html/document.h"
#include "html/selector.h"
#include "html/tree.h"
#include "html/utf8.h"
#include "support/repeat.h"

namespace {

using namespace std::chrono_literals;

size_t Count(const html::Document& document, std::string_view selector) {
  return html::Query(document, html::CompileSelector(selector).Value).size();
}

using ravo::testing::Repeat;

TEST(Parse, RepairsMarkupAndDecodesReferences) {
  const auto parsed =
      html::Parse("<TABLE CLASS=k><TR><TD>a &amp; b&nbsp;<td>&#x41;&lt;", base::Clock::now() + 10s);
  ASSERT_TRUE(parsed.Ok());
  const auto cells =
      html::Query(*parsed.Value, html::CompileSelector("table.k > tbody > tr > td").Value);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(html::TextOf(cells[0]), "a & b\u00a0");
  EXPECT_EQ(html::TextOf(cells[1]), "A<");
  EXPECT_EQ(Count(*parsed.Value, "html > head + body"), 1u);
}

TEST(Parse, EmptyAndNulBytes) {
  const auto empty = html::Parse("", base::Clock::now() + 10s);
  ASSERT_TRUE(empty.Ok());
  EXPECT_EQ(Count(*empty.Value, "*"), 3u);  // html, head, body

  const std::string withNul("<p id=a>x\0y</p><p title='\0'>\0</p>", 33);
  const auto parsed = html::Parse(withNul, base::Clock::now() + 10s);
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
  const auto start = base::Clock::now();
  const auto parsed = html::Parse(page, start + 200ms);
  ASSERT_FALSE(parsed.Ok());
  EXPECT_EQ(parsed.Error->Text, "time limit reached while parsing the page");
  EXPECT_LT(base::Clock::now() - start,
            20s);  // the bound is the deadline; this only rules out a hang

  const auto late = html::Parse("<p>x</p>", start - 1s);
  ASSERT_FALSE(late.Ok());
}

// The document's memory limit counts its source and its tree. A parse past it fails naming it:
// in the tree midway, in the escaped source (four bytes for each control) or in the page itself.
TEST(Parse, StopsAtTheMemoryLimit) {
  struct Case {
    std::string Page;
    size_t Limit;
  };
  const Case cases[] = {
      {Repeat("<p>x", 100000), size_t{4} << 20},
      {Repeat("<p>x", 100000), 3000000},
      {Repeat("\x01", 300000), size_t{1} << 20},
      {Repeat("x", 1100000), size_t{1} << 20},
  };
  for (const Case& c : cases) {
    const auto parsed = html::Parse(c.Page, base::Clock::now() + 60s, c.Limit);
    ASSERT_FALSE(parsed.Ok()) << c.Limit;
    EXPECT_EQ(parsed.Error->Text,
              html::MemoryLimitText(c.Limit) + " reached while parsing the page");
  }
  EXPECT_EQ(html::MemoryLimitText(html::kMaxDocumentBytes), "memory limit of 192 MiB");
  EXPECT_EQ(html::MemoryLimitText(3000000), "memory limit of 3000000 bytes");

  // Within it the page is read whole, and source and tree stay below it.
  const auto parsed = html::Parse(Repeat("<p>x", 1000) + std::string("<x-\x01\0>y", 7),
                                  base::Clock::now() + 60s, 2000000);
  ASSERT_TRUE(parsed.Ok()) << parsed.Error->Text;
  EXPECT_LE(parsed.Value->Source.size() + parsed.Value->Memory.Bytes, 2000000u);
  EXPECT_EQ(Count(*parsed.Value, "p"), 1000u);
  const auto unknown = html::Query(*parsed.Value, html::CompileSelector("p *").Value);
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(html::ElementName(unknown[0]), "x-\x01\uFFFD");
}

// A million nested elements that gumbo builds quickly: the tree is walked, queried and freed
// without recursion.
TEST(Parse, MillionDeepTreeIsQueriedAndFreed) {
  const std::string page = "<p id=top><svg>" + Repeat("<g>", 1000000) + "<text id=leaf>deep";
  auto parsed = html::Parse(page, base::Clock::now() + 120s);
  ASSERT_TRUE(parsed.Ok()) << parsed.Error->Text;
  const auto leaf = html::Query(*parsed.Value, html::CompileSelector("p svg g > g text").Value);
  ASSERT_EQ(leaf.size(), 1u);
  EXPECT_EQ(html::TextOf(html::Root(*parsed.Value)), "deep");
  EXPECT_EQ(Count(*parsed.Value, "g:empty, #top ~ *, svg + g"), 0u);
  EXPECT_EQ(Count(*parsed.Value, "body g"), 1000000u);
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
    for (int i = 0; i < length; ++i)
      if (random() % 3 == 0)
        page.push_back(static_cast<char>(random() % 256));
      else
        page.append(pieces[random() % std::size(pieces)]);
    const auto parsed = html::Parse(page, base::Clock::now() + 10s);
    ASSERT_TRUE(parsed.Ok());
    Count(*parsed.Value, "table tbody tr td b, span[style='x'], :root > body :empty");
    html::TextOf(html::Root(*parsed.Value));
  }
  const std::string page =
      "<html><body><table class=\"kursy_walut\"><tbody><tr><td><img src=a.png></td><td>EUR</td>"
      "<td>euro</td><td>428.40</td><td>436.90</td></tr></tbody></table><!-- end --></body></html>";
  for (size_t cut = 0; cut <= page.size(); ++cut) {
    const auto parsed = html::Parse(page.substr(0, cut), base::Clock::now() + 10s);
    ASSERT_TRUE(parsed.Ok());
    Count(*parsed.Value, "table.kursy_walut tbody tr");
  }
}

// The characters that the parse escapes for gumbo (html/utf8.h), in random mixtures. In a text
// and an attribute value, where references are decoded, each piece reads as the current
// standard says; in a script, where none are, the source comes back as written. The pieces are
// chosen so that neighbours never form a reference together.
TEST(Parse, RandomMixturesOfEscapedCharacters) {
  struct Piece {
    std::string_view Raw, Decoded, Literal;
  };
  const Piece pieces[] = {
      {"a", "a", "a"},
      {"1", "1", "1"},
      {";", ";", ";"},
      {" ", " ", " "},
      {"\x01", "\x01", "\x01"},
      {"\v", "\v", "\v"},
      {"\x7f", "\x7f", "\x7f"},
      {"\u0085", "\u0085", "\u0085"},
      {"\ufdd0", "\ufdd0", "\ufdd0"},
      {"\U0010ffff", "\U0010ffff", "\U0010ffff"},
      {"\xb3", "\xb3", "\xb3"},
      {"\xff", "\xff", "\xff"},
      {"\xe2\x82", "\xe2\x82", "\xe2\x82"},
      {"\U0010fe05", "\U0010fe05", "\U0010fe05"},
      {"\U0010fe7f", "\U0010fe7f", "\U0010fe7f"},
      {"\U0010fe80", "\U0010fe80", "\U0010fe80"},
      {"\r\n", "\n", "\n"},
      {"\r", "\n", "\n"},
      {"&amp;", "&", "&amp;"},
      {"&#x85;", "\u2026", "&#x85;"},
      {"&#127;", "\x7f", "&#127;"},
      {"&#x0000000041;", "A", "&#x0000000041;"},
      {"&#x100000041;", "\ufffd", "&#x100000041;"},
      {"&#4294967361;", "\ufffd", "&#4294967361;"},
      {"&#x80000000;", "\ufffd", "&#x80000000;"},
      {"&#x10FE05;", "\U0010fe05", "&#x10FE05;"},
      {"&#1113727;", "\U0010fe7f", "&#1113727;"},
  };
  std::mt19937 random(20250101);
  for (int round = 0; round < 500; ++round) {
    std::string raw, decoded, literal;
    const int length = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) {
      const Piece& piece = pieces[random() % std::size(pieces)];
      raw += piece.Raw;
      decoded += piece.Decoded;
      literal += piece.Literal;
    }
    std::string page = "<p title=\"";
    page.append(raw).append("\">").append(raw).append("</p><script>").append(raw);
    const auto parsed = html::Parse(page.append("</script>"), base::Clock::now() + 10s);
    ASSERT_TRUE(parsed.Ok());
    const auto p = html::Query(*parsed.Value, html::CompileSelector("p").Value);
    const auto script = html::Query(*parsed.Value, html::CompileSelector("script").Value);
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(script.size(), 1u);
    EXPECT_EQ(html::TextOf(p[0]), decoded) << raw;
    EXPECT_EQ(std::string(html::AttributeValue(p[0], "title")), decoded) << raw;
    EXPECT_EQ(html::TextOf(script[0]), literal) << raw;
  }
}

// Escaping and restoring give back any bytes at all, as they come back where gumbo copies the
// source unchanged.
TEST(Parse, EscapesRestoreToTheSameBytes) {
  std::mt19937 random(99);
  const std::string_view pieces[] = {"&#x",  "&#",    "&#X",        "1",          "0",
                                     "f",    ";",     "\U0010fe00", "\U0010fe7e", "\xf4\x8f",
                                     "\xb8", "10FE0", "1113",       "\u0085",     "\x0b"};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i)
      if (random() % 3 == 0)
        bytes.push_back(static_cast<char>(random() % 256));
      else
        bytes += pieces[random() % std::size(pieces)];
    std::string escaped;
    if (html::EscapeForParser(bytes, escaped) == html::Escaping::None) continue;
    EXPECT_LE(escaped.size(), 4 * bytes.size());
    escaped.resize(html::RestoreEscapes(escaped.data(), escaped.size()));
    EXPECT_EQ(escaped, bytes);
  }
}

// Long pages made of nothing but escaped characters come back whole; the restore works in
// place, so a page of them costs no more than its length (the deadline only rules out a hang).
TEST(Parse, LongEscapedPagesComeBackWhole) {
  struct Piece {
    std::string_view Raw, Text;
  };
  for (const Piece& piece : {Piece{"\x01", "\x01"}, Piece{"\u0085", "\u0085"},
                             Piece{"\xff", "\xff"}, Piece{"\U0010fe80", "\U0010fe80"},
                             Piece{"&#x100000041;", "\ufffd"}, Piece{"&#x10FE05;", "\U0010fe05"}}) {
    const size_t times = 200000;
    const auto parsed = html::Parse(Repeat(piece.Raw, times), base::Clock::now() + 60s);
    ASSERT_TRUE(parsed.Ok()) << piece.Raw;
    EXPECT_EQ(html::TextOf(html::Root(*parsed.Value)), Repeat(piece.Text, times)) << piece.Raw;
  }
}

// A million templates nested in each other: each one's contents hold the next, so only the
// outermost is part of the document's tree. Nothing recurses per level. (Their tree takes more
// than the usual memory limit, about 250 MB.)
TEST(Parse, MillionNestedTemplates) {
  auto parsed = html::Parse(Repeat("<template>", 1000000) + "<p id=deep>x\x01",
                            base::Clock::now() + 120s, size_t{512} << 20);
  ASSERT_TRUE(parsed.Ok()) << parsed.Error->Text;
  EXPECT_EQ(Count(*parsed.Value, "template"), 1u);
  EXPECT_EQ(Count(*parsed.Value, "p, template template, template:not(:empty)"), 0u);
  EXPECT_EQ(html::TextOf(html::Root(*parsed.Value)), "");
  parsed.Value.reset();
}

}  // namespace
