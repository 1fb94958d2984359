// The three offices' row rules on small pages: each worked example, then a table of the cases
// where the rules differ from a naive reading.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "base/clock.h"
#include "fetching/read.h"
#include "html/document.h"
#include "html/selector.h"

namespace {

using ravo::testing::PageOf;
using ravo::testing::Read;
using ravo::testing::ReadBy;

// One page, the currency asked for, and the outcome text. Page is an owned string because the
// cases build it by joining pieces, and a view of such a temporary would dangle once the Case is
// built. The other three are views of string literals, which live as long as the program, so a
// joined string must not be put into them.
struct Case {
  std::string_view Name;
  std::string Page;
  std::string_view Currency;
  std::string_view Expected;
};

// gtest finds this overload through the argument's namespace and uses it to print a parameter, so
// a failed case shows its short name and not a whole page of markup.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.Name;
}

// --- Tadek: "table.kursy_walut tbody tr", all rows, cell 1 as passed, cells 3 and 4.

std::string TadekRow(std::string_view code, std::string_view buy, std::string_view sell) {
  // Five cells, so that the code lands at index 1, the buy rate at 3 and the sell rate at 4. The
  // arguments go in as raw markup, unescaped, which lets a case pass entities such as &nbsp; or a
  // template element inside a cell.
  return "<tr><td><img src=f.png></td><td>" + std::string(code) + "</td><td>name</td><td>" +
         std::string(buy) + "</td><td>" + std::string(sell) + "</td></tr>";
}

// The default class attribute holds two words, so the ordinary cases also show that the selector's
// class may be one word among several. The tbody is written out here; ImpliedTbody covers the
// table without one.
std::string TadekTable(std::string_view rows, std::string_view classes = "kursy_walut main") {
  return "<table class=\"" + std::string(classes) + "\"><tbody>" + std::string(rows) +
         "</tbody></table>";
}

// The EUR code stands between spaces and a line feed, and the USD row comes first: the example
// needs both the trimming of the cell's text and the reading of row 0.
const std::string kTadekExample =
    "<html><body><h1>Kursy</h1>" +
    TadekTable(TadekRow("USD", "398.50", "406.10") + TadekRow(" EUR \n", "428.40", "436.90")) +
    "</body></html>";

TEST(Tadek, WorkedExample) {
  EXPECT_EQ(Read("tadek", kTadekExample, "EUR"), "428.40/436.90");
  EXPECT_EQ(Read("tadek", kTadekExample, "USD"), "398.50/406.10");
  // The text is compared letter by letter, its spelling included, so a change to the office's
  // format has to be made here and in the cases below as well.
  EXPECT_EQ(Read("tadek", kTadekExample, "GBP"), "GBP not found, try diffrent symbol.");
}

// Each Case becomes a test of its own. Read gives back one string, either "buy/sell" or the
// office's error text, so found and failed outcomes go through the same comparison.
class TadekCases : public testing::TestWithParam<Case> {};
TEST_P(TadekCases, Reads) {
  EXPECT_EQ(Read("tadek", GetParam().Page, GetParam().Currency), GetParam().Expected);
}

// The ordinary row the cases build on. An outcome of 4.28/4.36 means that this row was the one
// read, and so other rows in a case carry different rates.
const std::string kEur = TadekRow("EUR", "4.28", "4.36");

// The last match decides even when it is incomplete: in LaterMatchWithoutSellCell the first row
// gives 4.28/4.36, then the second EUR row has no cell 4, and the outcome is "not found" rather
// than the earlier rates. A missing cell 1 reads as empty text, so the empty currency matches the
// row holding just "x", which has no rates. The case names become parts of test names, so within
// one instantiation they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, TadekCases,
    testing::Values(
        Case{"NoSuchClass", TadekTable(kEur, "kursy main"), "EUR",
             "EUR not found, try diffrent symbol."},
        Case{"ClassInOtherCase", TadekTable(kEur, "Kursy_Walut"), "EUR",
             "EUR not found, try diffrent symbol."},
        Case{"ImpliedTbody", "<table class=kursy_walut>" + kEur + "</table>", "EUR", "4.28/4.36"},
        Case{"RowZeroCounts", TadekTable(kEur), "EUR", "4.28/4.36"},
        Case{"CurrencyNotTrimmed", TadekTable(kEur), " EUR",
             " EUR not found, try diffrent symbol."},
        Case{"CurrencyNotUpperCased", TadekTable(kEur), "eur",
             "eur not found, try diffrent symbol."},
        Case{"NoBreakSpacesTrimmed",
             TadekTable(TadekRow("&nbsp;EUR\u00a0", "&nbsp;4.28&nbsp;", "\u30004.36")), "EUR",
             "4.28/4.36"},
        Case{"CodeWithName", TadekTable(TadekRow("EUR euro", "1", "2")), "EUR",
             "EUR not found, try diffrent symbol."},
        Case{"LastMatchWins", TadekTable(kEur + TadekRow("EUR", "5.00", "5.10")), "EUR",
             "5.00/5.10"},
        Case{"LaterMatchWithoutSellCell",
             TadekTable(kEur + "<tr><td></td><td>EUR</td><td></td><td>5.00</td></tr>"), "EUR",
             "EUR not found, try diffrent symbol."},
        Case{"LaterMatchWithBlankRate", TadekTable(kEur + TadekRow("EUR", " ", "5.10")), "EUR",
             "EUR not found, try diffrent symbol."},
        Case{"HeadRowsNotSelected",
             "<table class=kursy_walut><thead>" + TadekRow("EUR", "9", "9") + "</thead>" + kEur +
                 "</table>",
             "EUR", "4.28/4.36"},
        Case{"ThHeadingHasNoCells",
             TadekTable("<tr><th>x</th><th>EUR</th><th></th><th>9</th><th>9</th></tr>" + kEur),
             "EUR", "4.28/4.36"},
        // The nested table's cell takes position 3; the outer row's later cells move up.
        Case{"NestedTableCellsCount",
             TadekTable("<tr><td></td><td>EUR</td><td><table><tr><td>in</td></tr></table></td>"
                        "<td>4.28</td><td>4.36</td></tr>"),
             "EUR", "in/4.28"},
        Case{"TwoTablesLastWins",
             TadekTable(TadekRow("EUR", "1", "2")) + "<p>" + TadekTable(TadekRow("EUR", "3", "4")),
             "EUR", "3/4"},
        Case{"EmptyCurrencyMatchesBlankCode",
             TadekTable(kEur + "<tr><td></td><td> </td><td></td><td>1.0</td><td>2.0</td></tr>"), "",
             "1.0/2.0"},
        Case{"EmptyCurrencyMatchesMissingCode", TadekTable(kEur + "<tr><td>x</td></tr>"), "",
             " not found, try diffrent symbol."}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// The page as the current HTML standard builds it. Raw controls and noncharacters stay in the
// texts: U+0085 and the vertical tab are white space and trimmed away, U+007F is part of the
// rate.
INSTANTIATE_TEST_SUITE_P(
    CurrentStandard, TadekCases,
    testing::Values(Case{"NextLineAfterCode", TadekTable(TadekRow("EUR\u0085", "4.28", "4.36")),
                         "EUR", "4.28/4.36"},
                    Case{"VerticalTabAroundCode", TadekTable(TadekRow("\vEUR\v", "4.28", "4.36")),
                         "EUR", "4.28/4.36"},
                    Case{"DeleteInRate", TadekTable(TadekRow("EUR", "4.28\x7f", "4.36\x01")), "EUR",
                         "4.28\x7f/4.36\x01"},
                    Case{"NoncharacterInCode", TadekTable(TadekRow("EUR\ufdd0", "4.28", "4.36")),
                         "EUR\ufdd0", "4.28/4.36"},
                    // A template's contents are no part of the page's tree.
                    Case{"TableInsideTemplate", "<template>" + TadekTable(kEur) + "</template>",
                         "EUR", "EUR not found, try diffrent symbol."},
                    Case{"TemplateInCodeCell",
                         TadekTable(TadekRow("EUR<template>X</template>", "4.28", "4.36")), "EUR",
                         "4.28/4.36"},
                    Case{"TemplateCellsDoNotCount",
                         TadekTable("<tr><td></td><td>EUR</td><td><template><td>9</td><td>9</td>"
                                    "</template></td><td>4.28</td><td>4.36</td></tr>"),
                         "EUR", "4.28/4.36"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// --- Kwadrat: "table#AutoNumber2 tbody tr", row 0 skipped, first match, bold texts.

std::string KwadratRow(std::string_view code, std::string_view buy, std::string_view sell) {
  // Four cells with the code at index 1, buy at 2 and sell at 3. The bold tags are left to the
  // caller, because several cases depend on a cell without them or with them deeper inside.
  return "<tr><td><img src=f.gif></td><td>" + std::string(code) + "</td><td>" + std::string(buy) +
         "</td><td>" + std::string(sell) + "</td></tr>";
}

// This constant must stay above kKwadratExample: objects of one source file are initialized in the
// order they are defined, and KwadratTable reads the heading while the example is being built.
// Lower down, it would be read before its constructor had run.
const std::string kKwadratHeading =
    "<tr><td>Waluta</td><td>Kod</td><td>Kupno</td><td>Sprzedaż</td></tr>";

// The heading takes row 0, the one the walk skips, so the rows passed in start at row 1. Cases
// that need another row in first place write the table tag themselves. An empty argument gives a
// table with nothing but the heading.
std::string KwadratTable(std::string_view rows, std::string_view id = "AutoNumber2") {
  return "<table id=\"" + std::string(id) + "\"><tbody>" + kKwadratHeading + std::string(rows) +
         "</tbody></table>";
}

// The second code is "1 eur" in lower case: its last word is taken and matched without regard to
// case, so EUR finds it.
const std::string kKwadratExample =
    KwadratTable(KwadratRow("<b>1 USD</b>", "<b>3.9500</b>", "<b>4.0500</b>") +
                 KwadratRow("<b>1 eur</b>", "<b>4.2500</b>", "<b>4.3200</b>"));

// The currency is trimmed, no-break space included, and its case is ignored for matching, but the
// failure text repeats it as it was passed. With " gbp " the format "currency %s not found"
// therefore gives two spaces on each side of the code.
TEST(Kwadrat, WorkedExample) {
  EXPECT_EQ(Read("kwadrat", kKwadratExample, "EUR"), "4.2500/4.3200");
  EXPECT_EQ(Read("kwadrat", kKwadratExample, "eur"), "4.2500/4.3200");
  EXPECT_EQ(Read("kwadrat", kKwadratExample, " EUR\u00a0"), "4.2500/4.3200");
  EXPECT_EQ(Read("kwadrat", kKwadratExample, "GBP"), "currency GBP not found");
  EXPECT_EQ(Read("kwadrat", kKwadratExample, " gbp "), "currency  gbp  not found");
}

// Same scheme as TadekCases, but under Kwadrat's rules. The key is fixed in the test body, so a
// Case carries no office.
class KwadratCases : public testing::TestWithParam<Case> {};
TEST_P(KwadratCases, Reads) {
  EXPECT_EQ(Read("kwadrat", GetParam().Page, GetParam().Currency), GetParam().Expected);
}

// These two rows carry different rates, so the outcome tells which one was read. The thead cases
// use both: with the heading outside tbody the EUR row becomes row 0 and is skipped, and USD is
// still found at row 1.
const std::string kBoldEur = KwadratRow("<b>1 EUR</b>", "<b>4.25</b>", "<b>4.32</b>");
const std::string kBoldUsd = KwadratRow("<b>1 USD</b>", "<b>3.95</b>", "<b>4.05</b>");

// A row whose code does not match lets the walk go on, while a matching row with a missing or
// blank rate ends it, even if a complete row follows. In NestedTableRowsAndCells the outer row's
// cells include the nested ones, so its cell 1 is "x", without bold text; the inner row comes
// next, with EUR at index 1, and gives 7/8. Rows are counted across tables: in
// TwoTablesOnlyFirstRowSkipped the first table's heading is row 0 and the EUR row of the second is
// row 1.
INSTANTIATE_TEST_SUITE_P(
    Rules, KwadratCases,
    testing::Values(
        Case{"IdInOtherCase", KwadratTable(kBoldEur, "autonumber2"), "EUR",
             "currency EUR not found"},
        Case{"ImpliedTbody", "<table id=AutoNumber2>" + kKwadratHeading + kBoldEur + "</table>",
             "EUR", "4.25/4.32"},
        Case{"HeadingInTheadSkipsFirstBodyRow",
             "<table id=AutoNumber2><thead>" + kKwadratHeading + "</thead>" + kBoldEur + kBoldUsd +
                 "</table>",
             "EUR", "currency EUR not found"},
        Case{"SecondBodyRowAfterThead",
             "<table id=AutoNumber2><thead>" + kKwadratHeading + "</thead>" + kBoldEur + kBoldUsd +
                 "</table>",
             "USD", "3.95/4.05"},
        Case{"CurrencyRowFirstIsSkipped", "<table id=AutoNumber2>" + kBoldEur + "</table>", "EUR",
             "currency EUR not found"},
        Case{"NoBoldCodeWalksOn",
             KwadratTable(KwadratRow("1 EUR", "<b>1</b>", "<b>2</b>") + kBoldEur), "EUR",
             "4.25/4.32"},
        Case{"BlankBoldCodeWalksOn",
             KwadratTable(KwadratRow("<b> &nbsp; </b>EUR", "<b>1</b>", "<b>2</b>") + kBoldEur),
             "EUR", "4.25/4.32"},
        Case{"LastWordCounts", KwadratTable(KwadratRow("<b>Euro\nEUR</b>", "<b>1</b>", "<b>2</b>")),
             "EUR", "1/2"},
        Case{"FirstWordDoesNot", KwadratTable(KwadratRow("<b>EUR 1</b>", "<b>1</b>", "<b>2</b>")),
             "EUR", "currency EUR not found"},
        Case{"BoldTextsJoinWithNothing",
             KwadratTable(KwadratRow("<b>1</b> <b>EUR</b>", "<b>1</b>", "<b>2</b>")), "EUR",
             "currency EUR not found"},
        Case{"BoldInsideCellAtDepth",
             KwadratTable(KwadratRow("<font><b>1 EUR</b></font>", "<p><b> 1 </b></p>", "<b>2</b>")),
             "EUR", "1/2"},
        Case{"RatesOutsideBoldStopTheWalk",
             KwadratTable(KwadratRow("<b>1 EUR</b>", "4.25", "4.32") + kBoldEur), "EUR",
             "currency EUR not found"},
        Case{"NoBoldSell", KwadratTable(KwadratRow("<b>1 EUR</b>", "<b>4.25</b>", "4.32")), "EUR",
             "currency EUR not found"},
        Case{"NoSellCell",
             KwadratTable("<tr><td></td><td><b>EUR</b></td><td><b>4.25</b></td></tr>"), "EUR",
             "currency EUR not found"},
        Case{"FirstOfTwoDecides",
             KwadratTable(KwadratRow("<b>EUR</b>", "<b></b>", "<b>1</b>") + kBoldEur), "EUR",
             "currency EUR not found"},
        Case{"NestedTableRowsAndCells",
             KwadratTable("<tr><td><table><tr><td>x</td><td><b>EUR</b></td><td><b>7</b></td>"
                          "<td><b>8</b></td></tr></table></td><td><b>USD</b></td><td><b>1</b></td>"
                          "<td><b>2</b></td></tr>"),
             "EUR", "7/8"},
        Case{"TwoTablesOnlyFirstRowSkipped",
             KwadratTable("") + "<table id=AutoNumber2>" + kBoldEur + "</table>", "EUR",
             "4.25/4.32"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    CurrentStandard, KwadratCases,
    testing::Values(
        Case{"NextLineAfterCode",
             KwadratTable(KwadratRow("<b>1 EUR\u0085</b>", "<b>4.25</b>", "<b>4.32</b>")), "EUR",
             "4.25/4.32"},
        Case{"NextLineBetweenWords",
             KwadratTable(KwadratRow("<b>1\u0085EUR</b>", "<b>4.25</b>", "<b>4.32</b>")), "EUR",
             "4.25/4.32"},
        Case{"VerticalTabAfterCode",
             KwadratTable(KwadratRow("<b>1 EUR\v</b>", "<b>4.25\v</b>", "<b>\u00854.32</b>")),
             "EUR", "4.25/4.32"},
        Case{"C1ControlInRate",
             KwadratTable(KwadratRow("<b>1 EUR</b>", "<b>4.25\u0080</b>", "<b>4.32</b>")), "EUR",
             "4.25\u0080/4.32"},
        Case{"TableInsideTemplate", "<template>" + KwadratTable(kBoldEur) + "</template>", "EUR",
             "currency EUR not found"},
        Case{"TemplateInBoldCode",
             KwadratTable(KwadratRow("<b>1 EUR<template>X</template></b>", "<b>4.25</b>",
                                     "<b>4.32</b>")),
             "EUR", "4.25/4.32"},
        Case{"BoldInsideTemplateNotRead",
             KwadratTable(KwadratRow("<b>1 EUR</b>", "<b>4.25</b><template><b>9</b></template>",
                                     "<b>4.32</b>")),
             "EUR", "4.25/4.32"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// --- SuperSam: a first-child table with three class conditions, any section, row 0 skipped,
// first match, the marked span's first word cut at "(".

std::string Span(std::string_view text) {
  // The style value has to match exactly, in case and without a closing semicolon.
  // StyleInLowerCase and StyleWithSemicolon write their spans by hand for that reason.
  return "<span style=\"FONT-SIZE: medium\">" + std::string(text) + "</span>";
}

// Here the code is in cell 0, followed by the unit, then buy at index 2 and sell at 3. Callers
// wrap the code in Span, since the text of a cell outside such a span is not read as a code.
std::string SupersamRow(std::string_view code, std::string_view buy, std::string_view sell) {
  return "<tr><td>" + std::string(code) + "</td><td>1</td><td>" + std::string(buy) + "</td><td>" +
         std::string(sell) + "</td></tr>";
}

// Defined above kSupersamExample for the same reason as Kwadrat's heading: SupersamTable reads it
// during static initialization.
const std::string kSupersamHeading =
    "<tr><td>Waluta</td><td>Jedn.</td><td>Kupno</td><td>Sprzedaż</td></tr>";

// The class attribute is one quoted value of three words, "cellPadding=4" and "width=90%" among
// them, and all three are required. The argument before is placed between the div and the table:
// an element there makes the table the second child, but text or a comment does not. Each call
// adds its own div, so two joined tables are both first children.
std::string SupersamTable(std::string_view rows,
                          std::string_view classes = "mceItemTable cellPadding=4 width=90%",
                          std::string_view before = "") {
  return "<div>" + std::string(before) + "<table class=\"" + std::string(classes) + "\"><tbody>" +
         kSupersamHeading + std::string(rows) + "</tbody></table></div>";
}

// One code is parted from its bracket by a line feed and the other by a space; both must come down
// to the bare three letters.
const std::string kSupersamExample =
    SupersamTable(SupersamRow(Span("USD\n(dolar)"), "3.9800", "4.0400") +
                  SupersamRow(Span("EUR (euro)"), "4.2600", "4.3100"));

// The currency asked for is upper-cased before the comparison, so "eur" finds EUR. The page's code
// is not, as PageCodeNotUpperCased shows.
TEST(Supersam, WorkedExample) {
  EXPECT_EQ(Read("supersam", kSupersamExample, "eur"), "4.2600/4.3100");
  EXPECT_EQ(Read("supersam", kSupersamExample, "USD"), "3.9800/4.0400");
  EXPECT_EQ(Read("supersam", kSupersamExample, "GBP"), "currency GBP not found");
}

// Same scheme as the two suites above, with SuperSam's rules.
class SupersamCases : public testing::TestWithParam<Case> {};
TEST_P(SupersamCases, Reads) {
  EXPECT_EQ(Read("supersam", GetParam().Page, GetParam().Currency), GetParam().Expected);
}

// Rates differ from the 1/2 and 7/8 used in the cases, so that 4.26/4.31 points to this row.
const std::string kSpanEur = SupersamRow(Span("EUR"), "4.26", "4.31");

// "(EUR)" cut at the bracket leaves an empty symbol, and the currency " " trims to empty as well,
// so the two match and give 1/2. Spans in a cell join with nothing between them: "US" and "D" read
// as USD, and in NestedTableRowsAndCells the outer cell 0 reads as USDEUR, which matches nothing,
// so the walk goes on to the inner row and finds 7/8. Unlike Kwadrat's, a heading in thead is
// selected and counted as row 0, so the EUR row after it is still read.
INSTANTIATE_TEST_SUITE_P(
    Rules, SupersamCases,
    testing::Values(
        Case{"NotFirstChild",
             SupersamTable(kSpanEur, "mceItemTable cellPadding=4 width=90%", "<h2>x</h2>"), "EUR",
             "currency EUR not found"},
        Case{"TextAndCommentBeforeDoNotCount",
             SupersamTable(kSpanEur, "mceItemTable cellPadding=4 width=90%", "text <!-- c -->"),
             "EUR", "4.26/4.31"},
        Case{"ClassWordsSplitAtTabAndLineFeed",
             SupersamTable(kSpanEur, "x\tmceItemTable\ncellPadding=4 width=90%"), "EUR",
             "4.26/4.31"},
        Case{"ClassPieceMissing", SupersamTable(kSpanEur, "mceItemTable cellPadding=4"), "EUR",
             "currency EUR not found"},
        Case{"ClassPieceInOtherCase",
             SupersamTable(kSpanEur, "mceItemTable cellpadding=4 width=90%"), "EUR",
             "currency EUR not found"},
        Case{"ClassWordOnlyInsideAnother",
             SupersamTable(kSpanEur, "mceItemTables cellPadding=4 width=90%"), "EUR",
             "currency EUR not found"},
        Case{"StyleInLowerCase",
             SupersamTable("<tr><td><span style=\"font-size: medium\">EUR</span></td><td></td>"
                           "<td>1</td><td>2</td></tr>"),
             "EUR", "currency EUR not found"},
        Case{"StyleWithSemicolon",
             SupersamTable("<tr><td><span style=\"FONT-SIZE: medium;\">EUR</span></td><td></td>"
                           "<td>1</td><td>2</td></tr>"),
             "EUR", "currency EUR not found"},
        Case{"PageCodeNotUpperCased", SupersamTable(SupersamRow(Span("eur"), "1", "2")), "EUR",
             "currency EUR not found"},
        Case{"BracketRightAfterCode", SupersamTable(SupersamRow(Span("EUR(euro)"), "1", "2")),
             "EUR", "1/2"},
        Case{"BracketFirst", SupersamTable(SupersamRow(Span("(EUR)"), "1", "2")), "EUR",
             "currency EUR not found"},
        Case{"BracketFirstIsEmptySymbol", SupersamTable(SupersamRow(Span("(EUR)"), "1", "2")), " ",
             "1/2"},
        Case{"UnitBeforeCode", SupersamTable(SupersamRow(Span("1 EUR"), "1", "2")), "EUR",
             "currency EUR not found"},
        Case{"SpaceReducedBeforeTheCut",
             SupersamTable(SupersamRow(Span("\n &nbsp;EUR&nbsp;&nbsp;\n (euro)"), "1", "2")), "EUR",
             "1/2"},
        Case{"LineBreakElement", SupersamTable(SupersamRow(Span("GBP<br>(funt)"), "1", "2")), "GBP",
             "1/2"},
        Case{"TwoSpansJoin", SupersamTable(SupersamRow(Span("US") + Span("D"), "1", "2")), "USD",
             "1/2"},
        Case{"SpanAtDepthInCellZero",
             SupersamTable(SupersamRow("<p><strong>" + Span("EUR") + "</strong></p>", "1", "2")),
             "EUR", "1/2"},
        Case{"HeadingInTheadIsTheSkippedRow",
             "<div><table class=\"mceItemTable cellPadding=4 width=90%\"><thead>" +
                 kSupersamHeading + "</thead>" + kSpanEur + "</table></div>",
             "EUR", "4.26/4.31"},
        Case{"CurrencyRowFirstIsSkipped",
             "<div><table class=\"mceItemTable cellPadding=4 width=90%\">" + kSpanEur +
                 "</table></div>",
             "EUR", "currency EUR not found"},
        Case{"NestedTableRowsAndCells",
             SupersamTable("<tr><td>" + Span("USD") + "<table><tr><td>" + Span("EUR") +
                           "</td><td>1</td><td>7</td><td>8</td>"
                           "</tr></table></td><td>1</td><td>2</td><td>3</td></tr>"),
             "EUR", "7/8"},
        Case{"BlankBuyStopsTheWalk",
             SupersamTable(SupersamRow(Span("EUR"), "&nbsp;", "4.31") + kSpanEur), "EUR",
             "currency EUR not found"},
        Case{"ThreeCells",
             SupersamTable("<tr><td>" + Span("EUR") + "</td><td>1</td><td>4.26</td></tr>" +
                           kSpanEur),
             "EUR", "currency EUR not found"},
        Case{"SeveralTablesOnlyFirstRowSkipped", SupersamTable("") + SupersamTable(kSpanEur), "EUR",
             "4.26/4.31"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// Were template contents read, the hidden row would win as the first match with 9/9, and the two
// spans would join into USDEUR.
INSTANTIATE_TEST_SUITE_P(
    CurrentStandard, SupersamCases,
    testing::Values(
        Case{"NextLineAfterCode", SupersamTable(SupersamRow(Span("EUR\u0085(euro)"), "1", "2")),
             "EUR", "1/2"},
        Case{"VerticalTabAfterCode", SupersamTable(SupersamRow(Span("EUR\v(euro)"), "1", "2")),
             "EUR", "1/2"},
        Case{"DeleteInRate", SupersamTable(SupersamRow(Span("EUR"), "4.26\x7f", "4.31")), "EUR",
             "4.26\x7f/4.31"},
        Case{"TemplateRowNotVisited",
             SupersamTable("<template>" + SupersamRow(Span("EUR"), "9", "9") + "</template>" +
                           kSpanEur),
             "EUR", "4.26/4.31"},
        Case{"SpanInsideTemplateNotRead",
             SupersamTable(SupersamRow("<template>" + Span("USD") + "</template>" + Span("EUR"),
                                       "1", "2")),
             "EUR", "1/2"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// The raw formats, before anything is filled in: the cause of the failure takes the place of %w,
// as in "error parsing HTML: time limit reached while parsing the page", and the currency that of
// %s.
TEST(Formats, AreTheOfficesTexts) {
  EXPECT_EQ(PageOf("tadek").Formats.Fetch, "Error with fetching: %w");
  EXPECT_EQ(PageOf("tadek").Formats.Parse, "Error with parsing: %w");
  EXPECT_EQ(PageOf("kwadrat").Formats.Fetch, "error fetching rates: %w");
  EXPECT_EQ(PageOf("kwadrat").Formats.Parse, "error parsing HTML: %w");
  EXPECT_EQ(PageOf("supersam").Formats.NotFound, "currency %s not found");
}

// The selectors are the layouts' own texts: each of them compiles, and every office reads its
// page by one of the named layouts.
TEST(Selectors, EveryLayoutsSelectorsCompile) {
  for (const ravo::utilities::PageLayout* layout : ravo::utilities::kPageLayouts) {
    for (std::string_view text :
         {layout->RowSelector, layout->Code.Inside, layout->Buy.Inside, layout->Sell.Inside}) {
      // An empty Inside is skipped, while an empty row selector must still go to the compiler.
      // Both are empty views that compare equal, so the row selector is recognized by the address
      // of its text.
      if (text.empty() && text.data() != layout->RowSelector.data()) continue;  // the cell's text
      const auto compiled = html::CompileSelector(text);
      // gtest evaluates the streamed operands after a failed check and not otherwise, so Error is
      // dereferenced just when compiling did not succeed.
      EXPECT_TRUE(compiled.Ok()) << layout->Name << ": \"" << text
                                 << "\": " << compiled.Error->Text;
    }
    // Addresses are compared, not contents. If two layouts shared a name, the lookup could return
    // just one of them and the check would fail for the other.
    EXPECT_EQ(ravo::utilities::PageLayoutByName(layout->Name), layout);
  }
  for (const ravo::utilities::OfficeFacts& office : ravo::utilities::kOffices) {
    // ASSERT rather than EXPECT, because the next check dereferences the layout.
    ASSERT_NE(office.Page.Layout, nullptr) << office.Key;
    // The office must point at the listed object itself; a copy with the same name would fail,
    // since its selectors would not be the ones compiled above.
    EXPECT_EQ(ravo::utilities::PageLayoutByName(office.Page.Layout->Name), office.Page.Layout)
        << office.Key << " reads its page by a layout of the list";
  }
}

// One that did not would fail every walk by its rules, with the office's parse text naming it,
// rather than select nothing and report the currency as missing.
TEST(Selectors, OneThatDoesNotCompileFailsTheWalkNamingIt) {
  // Copies of the layout, so the shared one is left as it is for other tests. The rules below hold
  // plain pointers to these locals, which therefore have to outlive the calls to ReadBy.
  ravo::utilities::PageLayout badRows = *PageOf("kwadrat").Layout;
  badRows.RowSelector = "table#AutoNumber2 tbody tr >";
  ravo::utilities::PageLayout badCode = *PageOf("kwadrat").Layout;
  // The row selector stays valid here, so this second layout checks the selector used inside a
  // cell, apart from the one that picks the rows.
  badCode.Code.Inside = "b[";
  // The rest of the rules stays Kwadrat's, its formats included, which is why the outcome is
  // expected to start with "error parsing HTML: ".
  ravo::utilities::PageRules rows = PageOf("kwadrat");
  rows.Layout = &badRows;
  ravo::utilities::PageRules code = PageOf("kwadrat");
  code.Layout = &badCode;
  // Both pairs deduce to the same type, a pointer and a const char*, although the literals differ
  // in length; a braced list in a range-for needs that.
  for (const auto& [rules, text] :
       {std::pair{&rows, "table#AutoNumber2 tbody tr >"}, std::pair{&code, "b["}}) {
    const std::string outcome = ReadBy(*rules, kKwadratExample, "EUR");
    const std::string named =
        "error parsing HTML: the selector \"" + std::string(text) + "\" does not compile: ";
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // outcome begins with the text.
    EXPECT_EQ(outcome.rfind(named, 0), 0u) << outcome;
    // The expected beginning ends in "compile: ", so a longer outcome means that some reason
    // follows it.
    EXPECT_GT(outcome.size(), named.size()) << "and says why";
  }
}

// WalkRateTable on a document parsed once serves several currencies.
TEST(Walk, ReusesOneDocument) {
  // The document is parsed here directly, not through Read, so that the same tree can be given to
  // several walks. The deadline is far beyond what this small page needs.
  auto parsed = html::Parse(kTadekExample, base::Clock::now() + std::chrono::seconds(30));
  ASSERT_TRUE(parsed.Ok());
  const auto eur = ravo::fetching_data::WalkRateTable(PageOf("tadek"), *parsed.Value, "EUR");
  // The second walk reads the tree the first one has already been through, and so fails if a walk
  // leaves anything changed or used up in it.
  const auto usd = ravo::fetching_data::WalkRateTable(PageOf("tadek"), *parsed.Value, "USD");
  ASSERT_TRUE(eur.Ok());
  ASSERT_TRUE(usd.Ok());
  EXPECT_EQ(eur.Value.BuyRate, "428.40");
  EXPECT_EQ(usd.Value.SellRate, "406.10");
  // Kwadrat's rules on Tadek's page: no table there has the id AutoNumber2, so no row is selected
  // and the walk fails.
  const auto other = ravo::fetching_data::WalkRateTable(PageOf("kwadrat"), *parsed.Value, "EUR");
  ASSERT_FALSE(other.Ok());
  // A failed walk must leave both rates empty, so a caller never meets half a result.
  EXPECT_TRUE(other.Value.BuyRate.empty() && other.Value.SellRate.empty());
}

}  // namespace
