// The selector engine against small documents: each row names a selector and the ids of the
// elements that a query from the document must return, in order.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/clock.h"
#include "html/document.h"
#include "html/selector.h"
#include "html/tree.h"

namespace {

// Hands the document over to the caller, who must keep it alive as long as any element found in
// it, since elements are pointers into its tree. EXPECT is used because ASSERT cannot stand in a
// function that returns a value, so a failed parse is recorded and the function still returns.
std::unique_ptr<html::Document> Parse(std::string_view page) {
  auto parsed = html::Parse(std::string(page), base::Clock::now() + std::chrono::seconds(30));
  EXPECT_TRUE(parsed.Ok());
  return std::move(parsed.Value);
}

// Ids of the elements, joined by spaces; an element without one shows as its tag name.
std::string Ids(const std::vector<html::Element>& elements) {
  std::string out;
  for (html::Element e : elements) {
    // The space goes before each name but the first, so an empty list gives an empty text, which
    // is how the tables write "no match".
    if (!out.empty()) out += ' ';
    const char* id = html::AttributeValue(e, "id");
    // The lookup gives null for an element without the attribute, and a std::string must not be
    // built from null.
    out += id != nullptr ? std::string(id) : std::string(html::ElementName(e));
  }
  return out;
}

// Compiles and runs a selector in one step. A compile error comes back as a text that starts with
// "FAILED: ", so a row that expects no matches cannot pass because its selector was rejected, and
// the mismatch shows the reason.
std::string Query(const html::Document& document, std::string_view selector) {
  auto compiled = html::CompileSelector(selector);
  if (!compiled.Ok()) return "FAILED: " + compiled.Error->Text;
  return Ids(html::Query(document, compiled.Value));
}

// Every element has an id, so the expected lists can name each one; an element added here changes
// rows such as "*". The middle piece is an ordinary literal because a raw string would keep \t and
// \n as a backslash and a letter, while the class needs a real tab and line feed. s1 is empty and
// s2 holds one space, which is what tells them apart for :empty.
const std::string kPage = R"(<!DOCTYPE html>
<html id=html><head id=head></head><body id=body>
<div id=d1 class="a b" title="hello world" lang="en-US" data-x="x-y">
  <p id=p1 class=a>one</p>
  <p id=p2 class="b">two</p>
  <span id=s1></span>
  <p id=p3 data-x="x-y"><em id=e1>x</em></p>
  <!-- a comment does not separate siblings -->
  <span id=s2> </span>
</div>
<ul id=list><li id=l1></li><li id=l2></li><li id=l3></li><li id=l4></li><li id=l5></li><li id=l6></li><li id=l7></li></ul>
)"
                          "<i id=tabbed class=\"x\ty\nz\"></i>"
                          R"(<x-rate id=u1></x-rate><X-RATE id=u2 class=q></X-RATE>
</body></html>)";

// Both tables use this type. The views point at string literals, which last for the whole run.
// Expected has the form that Ids builds: one space between ids, and empty for no match.
struct Case {
  std::string_view Selector;
  std::string_view Expected;
};

// A fixture of its own binds the Level3 rows to kPage; TemplateTable does the same for the other
// page.
class SelectorTable : public testing::TestWithParam<Case> {};

TEST_P(SelectorTable, ReturnsMatchesInDocumentOrder) {
  // The static is set at the first row and reused by the later ones, so the page is not parsed
  // again for each selector. Rows can share it because Query takes the document as const.
  static const std::unique_ptr<html::Document> document = Parse(kPage);
  EXPECT_EQ(Query(*document, GetParam().Selector), GetParam().Expected)
      << "selector: " << GetParam().Selector;
}

INSTANTIATE_TEST_SUITE_P(
    Level3, SelectorTable,
    testing::Values(
        // Type, universal, id, class; type names ignore case, ids and classes do not.
        Case{"p", "p1 p2 p3"}, Case{"P", "p1 p2 p3"}, Case{"x-rate", "u1 u2"},
        Case{"X-Rate.q", "u2"},
        Case{"*", "html head body d1 p1 p2 s1 p3 e1 s2 list l1 l2 l3 l4 l5 l6 l7 tabbed u1 u2"},
        Case{"#p2", "p2"}, Case{"#P2", ""}, Case{".a", "d1 p1"}, Case{".a.b", "d1"}, Case{".A", ""},
        Case{"*|p", "p1 p2 p3"}, Case{"|p", ""}, Case{"*|*#p1", "p1"},
        // Class words split at tab and line feed too.
        Case{".y", "tabbed"}, Case{".z", "tabbed"}, Case{".x", "tabbed"},
        // Attributes: names ignore case, values do not.
        Case{"[title]", "d1"}, Case{"[TITLE]", "d1"}, Case{"[title='hello world']", "d1"},
        Case{"[title=hello]", ""}, Case{"[title='HELLO WORLD']", ""}, Case{"[title~=world]", "d1"},
        Case{"[title~='hello world']", ""}, Case{"[title~='']", ""}, Case{"[lang|=en]", "d1"},
        Case{"[lang|=en-US]", "d1"}, Case{"[lang|=e]", ""}, Case{"[data-x^=x-]", "d1 p3"},
        Case{"[data-x$='-y']", "d1 p3"}, Case{"[data-x*='-']", "d1 p3"}, Case{"[data-x*=\"\"]", ""},
        Case{"[data-x^='']", ""}, Case{"[ data-x = \"x-y\" ]", "d1 p3"}, Case{"p[data-x]", "p3"},
        Case{"[*|title]", "d1"}, Case{"[|title]", "d1"},
        // ... but lang is one of the attributes whose values HTML compares in any case.
        Case{"[lang|=EN-us]", "d1"}, Case{"[lang=en-us]", "d1"}, Case{"[lang^=EN]", "d1"},
        // Structural pseudo-classes.
        // The root element is nobody's child: no position among siblings.
        Case{":root", "html"}, Case{"html:first-child", ""},
        Case{":root:nth-child(1), :root:nth-last-of-type(n), :root:only-of-type", ""},
        Case{"p:first-child", "p1"}, Case{"li:last-child", "l7"}, Case{"em:only-child", "e1"},
        Case{"p:first-of-type", "p1"}, Case{"span:last-of-type", "s2"},
        Case{"p:last-of-type", "p3"}, Case{"#d1 > :only-of-type", ""},
        Case{"em:only-of-type", "e1"}, Case{"x-rate:first-of-type", "u1"},
        Case{"x-rate:last-of-type", "u2"}, Case{"li:nth-child(odd)", "l1 l3 l5 l7"},
        Case{"li:nth-child(EVEN)", "l2 l4 l6"}, Case{"li:nth-child(3n+1)", "l1 l4 l7"},
        Case{"li:nth-child(-n+3)", "l1 l2 l3"}, Case{"li:nth-child( 2n + 1 )", "l1 l3 l5 l7"},
        Case{"li:nth-child(2n- 1)", "l1 l3 l5 l7"}, Case{"li:nth-child(+5)", "l5"},
        Case{"li:nth-child(0n+2)", "l2"}, Case{"li:nth-child(N)", "l1 l2 l3 l4 l5 l6 l7"},
        Case{"li:nth-child(-2n+5)", "l1 l3 l5"}, Case{"li:nth-child(0)", ""},
        Case{"li:nth-child(-3)", ""}, Case{"li:nth-last-child(2)", "l6"},
        Case{"li:nth-last-child(3n)", "l2 l5"}, Case{"span:nth-of-type(2)", "s2"},
        Case{"p:nth-last-of-type(1)", "p3"}, Case{"#d1 :nth-of-type(2)", "p2 s2"},
        // :empty counts white space as text but not comments.
        Case{"span:empty", "s1"}, Case{"ul :empty", "l1 l2 l3 l4 l5 l6 l7"},
        // :not() with each kind of simple selector.
        Case{"#d1 > :not(p)", "s1 s2"}, Case{"p:not(.a)", "p2 p3"},
        Case{"p:not([data-x])", "p1 p2"}, Case{"li:not(:nth-child(odd))", "l2 l4 l6"},
        Case{"p:not(*)", ""}, Case{"p:not(#p2)", "p1 p3"},
        Case{"li:not(:hover)", "l1 l2 l3 l4 l5 l6 l7"}, Case{"p:not( span )", "p1 p2 p3"},
        // :lang() inherits from ancestors.
        Case{"em:lang(en)", "e1"}, Case{"*:lang(en-us)", "d1 p1 p2 s1 p3 e1 s2"},
        Case{":lang(de)", ""},
        // Combinators; a comment between siblings does not count.
        Case{"div > p", "p1 p2 p3"}, Case{"body > p", ""}, Case{"div em", "e1"},
        Case{"html em", "e1"}, Case{"#p1 + p", "p2"}, Case{"#p1 ~ span", "s1 s2"},
        Case{"#p2 + span + p", "p3"}, Case{"#s1 + span", ""}, Case{"p + span", "s1 s2"},
        Case{"p ~ p", "p2 p3"}, Case{"div>p>em", "e1"}, Case{"body div p ~ p em", "e1"},
        Case{"li + li + li ~ li:nth-child(odd)", "l5 l7"}, Case{".a .b ~ span", "s1 s2"},
        Case{"ul > li + li:last-child", "l7"},
        // Groups: document order, each element once.
        Case{"#l2, #p1", "p1 l2"}, Case{"p, .a", "d1 p1 p2 p3"}, Case{" p ,em ", "p1 p2 p3 e1"},
        // User-action and interface states, pseudo-elements: valid, match nothing.
        Case{"p:hover", ""}, Case{"a:link", ""}, Case{":checked", ""}, Case{"p::before", ""},
        Case{"p:first-line", ""}, Case{"p::first-letter, #p1", "p1"},
        // Comments stand between any two tokens; they join nothing, and a string keeps them.
        Case{"/* c */ p", "p1 p2 p3"}, Case{"p/**/.a", "p1"}, Case{"p /**/.a", ""},
        Case{"div /**/> p", "p1 p2 p3"}, Case{"p/* , */,em/**/", "p1 p2 p3 e1"},
        Case{"[/**/title/**/=/**/'hello world'/**/]", "d1"}, Case{"p:/**/first-child", "p1"},
        Case{"li:nth-child(2n/**/+1)", "l1 l3 l5 l7"}, Case{"li:nth-child(/*)*/2)", "l2"},
        Case{"#p1/**/+/**/p", "p2"}, Case{"*/**/|/**/p", "p1 p2 p3"}, Case{"./**/a", "d1 p1"},
        Case{"p:not(/**/.a/**/)", "p2 p3"}, Case{"[title='/**/']", ""},
        // Escapes in names and strings.
        Case{"#p\\31", "p1"}, Case{"#p\\31 ", "p1"}, Case{".\\61", "d1 p1"},
        Case{"[title=\"hello\\20world\"]", "d1"}, Case{"[title='hello\\\nworld']", ""},
        Case{"\\70", "p1 p2 p3"}));

TEST(Selector, RejectsInvalidSelectors) {
  const std::string_view invalid[] = {
      "", " ", ",", "p,", ",p", "p,,em", "p >", "> p", "p + + p", "p ~", "#", ".", ".1a", "[",
      "[title", "[title=", "[title=]", "[=x]", "[title==x]", "[title x]", "[title='x]",
      "[title='x\ny']", "[t i]", "[title=x i]", "p:", ":unknown", "::selection", "::", ":nth-child",
      ":nth-child(", ":nth-child()", ":nth-child(n+)", ":nth-child(+ 2)", ":nth-child(2 n)",
      ":nth-child(2n 1)", ":nth-child(a)", ":nth-child(1.5)", ":not()", ":not(p span)",
      ":not(:not(p))", ":not(::before)", ":not(p", "p::before span", "p::before.a", "ns|p",
      "[ns|a]", ":lang()", "p{", "p)", "a/**/b", "p\\", "#a\\\nb", "!p", "p !", "-", "--a", "-1",
      ":hover(x)", ":root()", "p:nth-child (2)",
      // Comments do not split a token or stay open.
      "p/*", "p /* x", "#/**/p1", ":nth-child/**/(1)", "[title~/**/=x]", ":nth-child(2/**/n)",
      "[*/**/title]",
      // What later levels added.
      ":is(p)", ":where(p)", ":has(p)", ":not(p, a)", ":not(p.a)", ":any-link", ":scope",
      ":focus-within", ":focus-visible", ":indeterminate", ":default", ":required", ":read-only",
      ":placeholder-shown", ":dir(ltr)", ":lang(en, de)", ":lang(\"en\")", ":nth-child(2n of p)",
      "[title=x s]", "td || p", "::marker", "::placeholder"};
  for (std::string_view text : invalid) {
    const auto compiled = html::CompileSelector(text);
    EXPECT_FALSE(compiled.Ok()) << "selector: \"" << text << "\"";
    if (compiled.Ok()) continue;
    EXPECT_NE(compiled.Error->Text.find("invalid selector"), std::string::npos);
  }
}

// The states of a parsed page's links and form controls, names outside HTML in their own case,
// and languages as the HTML standard determines them.
const std::string kFormsPage = R"(<!DOCTYPE html>
<html><head><meta http-equiv=Content-Language content="de-AT"></head><body>
<a id=a1 href=x>x</a><a id=a2>y</a><map><area id=ar1 href=y></map><link id=lk1 rel=StyleSheet href=z>
<form id=f1>
 <input id=c1 type=checkbox checked><input id=c2 type=CheckBox><input id=c3 type=checkbox checked disabled>
 <input id=t1 checked><input id=r1 type=radio name=g checked><input id=r2 type=Radio name=g checked>
 <input id=r3 type=radio name=h checked><input id=r4 type=radio name="" checked><input id=r5 type=radio checked>
 <select id=s1><option id=o1>a<option id=o2>b</select>
 <select id=s2><option id=o3 disabled>a<optgroup id=og1 disabled><option id=o4>b</optgroup><option id=o5>c</select>
 <select id=s3><option id=o6 selected>a<option id=o7 selected>b</select>
 <select id=s4 multiple><option id=o8 selected>a<option id=o9 selected>b<option id=o10>c</select>
 <select id=s5 size=3><option id=o11>a</select>
 <fieldset id=fs1 disabled><legend id=lg1><input id=i1></legend><legend id=lg2><input id=i2></legend><input id=i3>
  <fieldset id=fs2><button id=b1>x</button></fieldset></fieldset>
 <textarea id=ta1 disabled></textarea>
</form>
<form id=f2><input id=r6 type=radio name=g checked></form>
<input id=r7 type=radio name=g checked form=f2><input id=r8 type=radio name=g checked>
<p id=x1 xml:lang=en lang=pl-PL>x</p><p id=x2 xml:lang=en>y</p><p id=x3 lang="">z</p>
<svg id=sv viewBox="0 0 1 1" type=A><clipPath id=cp></clipPath><foreignObject id=fo><p id=fp>f</p></foreignObject>
<a id=sa xlink:href=r>l</a><text id=st xml:lang=fr lang=it>t</text></svg>
</body></html>)";

class StatesTable : public testing::TestWithParam<Case> {};

TEST_P(StatesTable, FollowsTheHtmlStandard) {
  static const std::unique_ptr<html::Document> document = Parse(kFormsPage);
  EXPECT_EQ(Query(*document, GetParam().Selector), GetParam().Expected)
      << "selector: " << GetParam().Selector;
}

INSTANTIATE_TEST_SUITE_P(
    Html, StatesTable,
    testing::Values(
        // Links: a and area with an href, none visited.
        Case{":link", "a1 ar1"}, Case{":visited", ""}, Case{"a:not(:link)", "a2 sa"},
        // Checkboxes and radio buttons with the checked attribute; a later checked radio button
        // of a group (one name in one form) unchecks the earlier; an option is checked when
        // selected, the last selected one in a single list, else a drop-down list's first
        // option that is not disabled.
        Case{"input:checked", "c1 c3 r2 r3 r4 r5 r7 r8"},
        Case{"input:not(:checked)", "c2 t1 r1 i1 i2 i3 r6"},
        Case{"option:checked", "o1 o5 o7 o8 o9"}, Case{"#s5 :checked, #s4 :not(:checked)", "o10"},
        // Enabled and disabled: the attribute, a disabled optgroup's options, a disabled
        // fieldset's controls and fieldsets outside its first legend.
        Case{"#fs1 :disabled", "i2 i3 fs2 b1"}, Case{"#fs1 :enabled", "i1"},
        Case{"fieldset:disabled", "fs1 fs2"}, Case{"option:disabled", "o3 o4"},
        Case{":disabled:not(input):not(option)", "og1 fs1 fs2 b1 ta1"},
        Case{"#f1 > :enabled", "c1 c2 t1 r1 r2 r3 r4 r5 s1 s2 s3 s4 s5"},
        Case{"legend:enabled, form:disabled, a:enabled, svg :disabled", ""},
        // HTML's list of attributes compared in any case, on HTML elements only.
        Case{"[type=checkbox]", "c1 c2 c3"}, Case{"[type^=RAD]", "r1 r2 r3 r4 r5 r6 r7 r8"},
        Case{"[rel=stylesheet]", "lk1"}, Case{"[type=a]", ""}, Case{"[type=A]", "sv"},
        Case{"[id=C1]", ""},
        // xml:lang is an ordinary attribute on HTML elements, a language on SVG's; the
        // document's language (its content-language pragma) stands where nothing gives one.
        Case{"p:lang(pl)", "x1"}, Case{"p:lang(en)", ""}, Case{"p:lang(de)", "x2 fp"},
        Case{"[xml\\:lang=en]", "x1 x2"}, Case{"text:lang(fr)", "st"}, Case{":lang(it)", ""},
        Case{"#x3:lang(de), #x3:lang(\\*)", ""}, Case{"#a1:lang(de-at)", "a1"},
        // Names outside HTML keep their case; namespaced attributes only by "*|".
        Case{"clipPath", "cp"}, Case{"clippath", ""}, Case{"CLIPPATH", ""},
        Case{"foreignObject > p", "fp"}, Case{"foreignobject", ""}, Case{"SVG", ""},
        Case{"svg", "sv"}, Case{"[viewBox]", "sv"}, Case{"[viewbox]", ""},
        Case{"[href]", "a1 ar1 lk1"}, Case{"[*|href]", "a1 ar1 lk1 sa"}, Case{"[*|lang=fr]", "st"},
        Case{"[lang=fr]", ""}, Case{"svg > a", "sa"}, Case{"svg:first-of-type", "sv"},
        Case{"clipPath:only-of-type", "cp"}));

// The starting element limits what is listed, not what the selector may look at. From p3, "body
// div em" finds e1 through ancestors above p3, and "p > em" uses p3 itself as the parent.
TEST(Selector, QueryFromAnElementExcludesItAndSeesItsAncestors) {
  const auto document = Parse(kPage);
  // Goes through all elements in document order and returns the first with this id, or null. The
  // value is tested for null first because a string_view cannot be compared with a null pointer.
  const auto byId = [&](std::string_view id) {
    const auto all = html::Query(*document, html::CompileSelector("*").Value);
    for (html::Element e : all) {
      const char* value = html::AttributeValue(e, "id");
      if (value != nullptr && id == value) return e;
    }
    return html::Element{nullptr};
  };
  const html::Element d1 = byId("d1");
  const html::Element p3 = byId("p3");
  // A query from null gives an empty list, so a missing id has to stop the test here, or the "div"
  // query below would pass on nothing.
  ASSERT_NE(d1, nullptr);
  ASSERT_NE(p3, nullptr);
  // d1 is a div and has no other div inside, so the empty list shows that the start itself is left
  // out.
  EXPECT_EQ(Ids(html::Query(d1, html::CompileSelector("div").Value)), "");
  EXPECT_EQ(Ids(html::Query(d1, html::CompileSelector("p").Value)), "p1 p2 p3");
  EXPECT_EQ(Ids(html::Query(p3, html::CompileSelector("body div em").Value)), "e1");
  EXPECT_EQ(Ids(html::Query(p3, html::CompileSelector("p > em").Value)), "e1");
  EXPECT_EQ(Ids(html::Query(nullptr, html::CompileSelector("p").Value)), "");
  // p3 is the third p of d1 but its fourth child, as s1 stands before it, so this also tells
  // counting by type from counting all children.
  EXPECT_TRUE(html::Matches(p3, html::CompileSelector("#d1 > p:nth-of-type(3)").Value));
  EXPECT_FALSE(html::Matches(p3, html::CompileSelector("#d1 > p:nth-of-type(2)").Value));
}

// Implied elements take part like written ones: rows written straight inside a table sit in an
// implied tbody.
TEST(Selector, SeesImpliedTableBody) {
  // r1 is written straight inside its table and gets an implied tbody; h has a written thead and
  // gets none. So "table tbody tr" finds r1 alone, while "tr" finds both.
  const auto document = Parse(
      "<table id=t><tr id=r1><td>a</td></tr></table>"
      "<table><thead><tr id=h><td>x</td></tr></thead></table>");
  EXPECT_EQ(Query(*document, "table tbody tr"), "r1");
  EXPECT_EQ(Query(*document, "#t > tbody > tr"), "r1");
  EXPECT_EQ(Query(*document, "tr"), "r1 h");
}

// Descendant and sibling combinators on a deep and wide tree: the answers are those of a
// straightforward reading, and the search does not revisit candidates without end.
TEST(Selector, CombinatorsOnNestedTables) {
  // Each table sits in the cell of the one before, and nothing is closed, so the parser ends them
  // all at the end of the page. With the implied tbody every round adds four levels (table, tbody,
  // tr, td), which puts b 8000 levels below the div.
  std::string page = "<div class=top>";
  for (int i = 0; i < 2000; ++i) page += "<table><tr><td>";
  page += "<b id=deep>x</b>";
  const auto document = Parse(page);
  EXPECT_EQ(Query(*document, ".top table table tr td b"), "deep");
  // Only the leftmost part fails, and it fails for every choice of the others. Picking a table, a
  // tr and a td at the same or deeper rounds can be done in about 1.3 billion ways for 2000
  // rounds, so a search that tried each of them would hardly finish.
  EXPECT_EQ(Query(*document, ".missing table tr td b"), "");
  // The child steps tie the first table to the outermost one, directly in the div; the descendant
  // step then reaches down to the innermost td, the parent of b.
  EXPECT_EQ(Query(*document, "div > table > tbody > tr > td > table td > b"), "deep");
  // All tables lie inside the div and none beside it, so the sibling step has nothing to match.
  EXPECT_EQ(Query(*document, "div + table b"), "");
  EXPECT_EQ(html::Query(*document, html::CompileSelector("table.x tbody tr").Value).size(), 0u);
  // One row for each round, listed once however many tables enclose it.
  EXPECT_EQ(html::Query(*document, html::CompileSelector("table tbody tr").Value).size(), 2000u);

  // What such a query keeps while it runs has a limit: within it the same list, past it none.
  const html::Selector rows = html::CompileSelector("table.x tbody tr, table tbody tr").Value;
  // The optional tells a query that hit its limit from one that found nothing. 1 MiB is enough for
  // the 2000 rows; 64 KiB, about 32 bytes a row, is not, and then no list is given instead of a
  // shortened one.
  const auto within = html::Query(html::Root(*document), rows, size_t{1} << 20);
  ASSERT_TRUE(within.has_value());
  EXPECT_EQ(*within, html::Query(*document, rows));
  EXPECT_FALSE(html::Query(html::Root(*document), rows, 64 * 1024).has_value());
}

// A template's contents are a document fragment of their own: not descendants of the template
// (nor of anything above it) for queries from the document. The template element itself is an
// element like any other, without children.
const std::string kTemplatePage =
    "<div id=d><p id=p1></p><template id=t1><p id=in1><b id=in2>x</b></p>"
    "<template id=t2><p id=in3></p></template></template><p id=p2></p></div>"
    "<table id=tab><template id=t3><tr id=in4><td id=in5>X</td></tr></template>"
    "<tr id=r1><td id=c1>EUR<template id=t4>X<td id=in6>in</td></template></td></tr></table>"
    "<span id=s1><template id=t5></template></span><svg><template id=st><g id=g1></g></template>"
    "</svg>";

// Reuses Case and Query, but its rows hold only for kTemplatePage.
class TemplateTable : public testing::TestWithParam<Case> {};

TEST_P(TemplateTable, SkipsTemplateContents) {
  // A separate static from the one in the other table's test, also parsed at the first row and
  // then shared.
  static const std::unique_ptr<html::Document> document = Parse(kTemplatePage);
  EXPECT_EQ(Query(*document, GetParam().Selector), GetParam().Expected)
      << "selector: " << GetParam().Selector;
}

// The element children of d are p1, t1 and p2, so ":nth-child(3)" is p2: a template takes one
// position whatever is written in it. t2 is absent from the first row because it lies in t1's
// contents. "template:empty" lists t1 despite its contents but not st, whose child g1 is an
// ordinary one, and "span:empty" finds nothing because s1 has the element t5 as a child.
INSTANTIATE_TEST_SUITE_P(
    Templates, TemplateTable,
    testing::Values(Case{"template", "t1 t3 t4 t5 st"}, Case{"p", "p1 p2"},
                    Case{"b, #in1, #in3, #in4, #in5, #in6, #t2", ""}, Case{"td", "c1"},
                    Case{"tr", "r1"}, Case{"table tbody tr td", "c1"}, Case{"template *", "g1"},
                    Case{"template > p", ""}, Case{"#t1 + p", "p2"}, Case{"#p1 + template", "t1"},
                    Case{"#p1 ~ p", "p2"}, Case{"#d > :nth-child(3)", "p2"},
                    Case{"#d > :last-child", "p2"}, Case{"#d > :first-child", "p1"},
                    Case{"template:empty", "t1 t3 t4 t5"}, Case{"span:empty", ""},
                    Case{"span > template:only-child", "t5"}, Case{"#c1 > template", "t4"},
                    Case{"#tab > template + tbody > tr", "r1"},
                    // In SVG, "template" is an ordinary element with children.
                    Case{"svg template g", "g1"}, Case{":root", "html"}));

// From inside a template's contents (as a walk of the tree reaches them), the contents are a
// tree of their own: no element above the fragment's top, queries below work as anywhere.
TEST(Selector, TemplateContentsHaveNoElementAncestors) {
  const auto document = Parse(kTemplatePage);
  const auto templates = html::Query(*document, html::CompileSelector("#t1").Value);
  ASSERT_EQ(templates.size(), 1u);
  // Queries from the document do not enter the contents, so the test takes them from the gumbo
  // node's own child vector.
  const GumboVector& contents = templates[0]->v.element.children;
  // The page writes in1 and t2 with nothing between them. White space there would add a text node
  // and move t2 to another index, and the casts below rely on these positions.
  ASSERT_EQ(contents.length, 2u);
  const auto* in1 = static_cast<const GumboNode*>(contents.data[0]);
  const auto* t2 = static_cast<const GumboNode*>(contents.data[1]);
  // Takes Value without asking Ok, so pass it only selectors that compile.
  const auto matches = [](html::Element e, std::string_view selector) {
    return html::Matches(e, html::CompileSelector(selector).Value);
  };
  EXPECT_TRUE(matches(in1, "p#in1"));
  // The div d encloses t1 in the page, yet in1 does not see it: the way up ends at the top of the
  // contents. The next check shows that t1 itself is not seen as the parent either.
  EXPECT_FALSE(matches(in1, "div p"));
  EXPECT_FALSE(matches(in1, "template > p"));
  EXPECT_FALSE(matches(in1, ":root"));
  // in1 does come first, but a position needs a parent element, and it has none;
  // "html:first-child" matches nothing in the first table too.
  EXPECT_FALSE(matches(in1, ":first-child"));
  // Siblings at the top of the contents still see each other: in1 stands right before t2.
  EXPECT_TRUE(matches(t2, "p + template"));
  // With in1 as the start, its own subtree is searched as usual, and in1 can serve as the parent
  // in the selector.
  EXPECT_EQ(Ids(html::Query(in1, html::CompileSelector("p > b").Value)), "in2");
  EXPECT_EQ(Ids(html::Query(in1, html::CompileSelector("div b").Value)), "");
  // Started at the template itself, the query stays out of its contents, so even "*" lists
  // nothing.
  EXPECT_EQ(Ids(html::Query(templates[0], html::CompileSelector("*").Value)), "");
}

}  // namespace
