// The three offices' row rules on small pages: each worked example, then a table of the cases
// where the rules differ from a naive reading.
#include <gtest/gtest.h>

#include <string>

#include "html/document.h"
#include "pages/read.h"

namespace {

using pages_test::Office;
using pages_test::Read;

// One row of the three offices' case tables. The TEST_P bodies pass Page and Currency to Read and
// compare its single string with Expected, so a success ("buy/sell") and a failure (the office's
// own message) are checked the same way. The view members are filled from string literals, which
// outlive the tests; a view of a temporary string would dangle by the time a test runs.
struct Case {
  // Becomes the last part of the test's name, as in Rules/TadekCases.Reads/LastMatchWins.
  // GoogleTest accepts only letters, digits and underscores here, and no name may occur twice
  // within one instantiation.
  std::string_view Name;
  // Owns its text, unlike the other members, because the pages are concatenated at run time.
  std::string Page;
  std::string_view Currency;
  // Compared whole, so stray white space or a control character in a rate makes the case fail
  // unless it is written here too.
  std::string_view Expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a parameter would be printed as a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.Name;
}

// --- Tadek: "table.kursy_walut tbody tr", all rows, cell 1 as passed, cells 3 and 4.

std::string tadekRow(std::string_view code, std::string_view buy, std::string_view sell) {
  // Five cells: image 0, code 1, name 2, buy 3, sell 4. The arguments go in unescaped, which lets
  // a case pass entities, stray white space or whole elements as a cell's content.
  return "<tr><td><img src=f.png></td><td>" + std::string(code) + "</td><td>name</td><td>" +
         std::string(buy) + "</td><td>" + std::string(sell) + "</td></tr>";
}

// The default has a second class word, so each case that uses it also shows that kursy_walut need
// only be one word of the attribute.
std::string tadekTable(std::string_view rows, std::string_view classes = "kursy_walut main") {
  return "<table class=\"" + std::string(classes) + "\"><tbody>" + std::string(rows) +
         "</tbody></table>";
}

// The EUR code is wrapped in a space and a line feed, so the example passes only if the page's
// code is trimmed before it is compared.
const std::string kTadekExample =
    "<html><body><h1>Kursy</h1>" +
    tadekTable(tadekRow("USD", "398.50", "406.10") + tadekRow(" EUR \n", "428.40", "436.90")) +
    "</body></html>";

TEST(Tadek, WorkedExample) {
  // Row 0 is USD and does not match; row 1 is " EUR \n", trimmed to "EUR", and its cells 3 and 4
  // give the pair.
  EXPECT_EQ(Read(Office::Tadek, kTadekExample, "EUR"), "428.40/436.90");
  // The match is row 0 here, so a reader that skipped a heading row for this office would fail.
  EXPECT_EQ(Read(Office::Tadek, kTadekExample, "USD"), "398.50/406.10");
  EXPECT_EQ(Read(Office::Tadek, kTadekExample, "GBP"), "GBP not found, try diffrent symbol.");
}

// Adds nothing to the parameterised base; it gives the Rules and CurrentStandard tables below one
// shared test body.
class TadekCases : public testing::TestWithParam<Case> {};
TEST_P(TadekCases, Reads) {
  EXPECT_EQ(Read(Office::Tadek, GetParam().Page, GetParam().Currency), GetParam().Expected);
}

// A good row for EUR. Cases place it before or after an odd row to show which of the two decides
// the result.
const std::string kEur = tadekRow("EUR", "4.28", "4.36");

INSTANTIATE_TEST_SUITE_P(
    Rules, TadekCases,
    testing::Values(
        Case{"NoSuchClass", tadekTable(kEur, "kursy main"), "EUR",
             "EUR not found, try diffrent symbol."},
        Case{"ClassInOtherCase", tadekTable(kEur, "Kursy_Walut"), "EUR",
             "EUR not found, try diffrent symbol."},
        Case{"ImpliedTbody", "<table class=kursy_walut>" + kEur + "</table>", "EUR", "4.28/4.36"},
        Case{"RowZeroCounts", tadekTable(kEur), "EUR", "4.28/4.36"},
        Case{"CurrencyNotTrimmed", tadekTable(kEur), " EUR",
             " EUR not found, try diffrent symbol."},
        Case{"CurrencyNotUpperCased", tadekTable(kEur), "eur",
             "eur not found, try diffrent symbol."},
        Case{"NoBreakSpacesTrimmed",
             tadekTable(tadekRow("&nbsp;EUR\u00a0", "&nbsp;4.28&nbsp;", "\u30004.36")), "EUR",
             "4.28/4.36"},
        Case{"CodeWithName", tadekTable(tadekRow("EUR euro", "1", "2")), "EUR",
             "EUR not found, try diffrent symbol."},
        Case{"LastMatchWins", tadekTable(kEur + tadekRow("EUR", "5.00", "5.10")), "EUR",
             "5.00/5.10"},
        Case{"LaterMatchWithoutSellCell",
             tadekTable(kEur + "<tr><td></td><td>EUR</td><td></td><td>5.00</td></tr>"), "EUR",
             "EUR not found, try diffrent symbol."},
        Case{"LaterMatchWithBlankRate", tadekTable(kEur + tadekRow("EUR", " ", "5.10")), "EUR",
             "EUR not found, try diffrent symbol."},
        Case{"HeadRowsNotSelected",
             "<table class=kursy_walut><thead>" + tadekRow("EUR", "9", "9") + "</thead>" + kEur +
                 "</table>",
             "EUR", "4.28/4.36"},
        Case{"ThHeadingHasNoCells",
             tadekTable("<tr><th>x</th><th>EUR</th><th></th><th>9</th><th>9</th></tr>" + kEur),
             "EUR", "4.28/4.36"},
        // The nested table's cell takes position 3; the outer row's later cells move up.
        Case{"NestedTableCellsCount",
             tadekTable("<tr><td></td><td>EUR</td><td><table><tr><td>in</td></tr></table></td>"
                        "<td>4.28</td><td>4.36</td></tr>"),
             "EUR", "in/4.28"},
        Case{"TwoTablesLastWins",
             tadekTable(tadekRow("EUR", "1", "2")) + "<p>" + tadekTable(tadekRow("EUR", "3", "4")),
             "EUR", "3/4"},
        Case{"EmptyCurrencyMatchesBlankCode",
             tadekTable(kEur + "<tr><td></td><td> </td><td></td><td>1.0</td><td>2.0</td></tr>"), "",
             "1.0/2.0"},
        Case{"EmptyCurrencyMatchesMissingCode", tadekTable(kEur + "<tr><td>x</td></tr>"), "",
             " not found, try diffrent symbol."}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// The page as the current HTML standard builds it. Raw controls and noncharacters stay in the
// texts: U+0085 and the vertical tab are white space and trimmed away, U+007F is part of the
// rate.
INSTANTIATE_TEST_SUITE_P(
    CurrentStandard, TadekCases,
    testing::Values(Case{"NextLineAfterCode", tadekTable(tadekRow("EUR\u0085", "4.28", "4.36")),
                         "EUR", "4.28/4.36"},
                    Case{"VerticalTabAroundCode", tadekTable(tadekRow("\vEUR\v", "4.28", "4.36")),
                         "EUR", "4.28/4.36"},
                    Case{"DeleteInRate", tadekTable(tadekRow("EUR", "4.28\x7f", "4.36\x01")), "EUR",
                         "4.28\x7f/4.36\x01"},
                    Case{"NoncharacterInCode", tadekTable(tadekRow("EUR\ufdd0", "4.28", "4.36")),
                         "EUR\ufdd0", "4.28/4.36"},
                    // A template's contents are no part of the page's tree.
                    Case{"TableInsideTemplate", "<template>" + tadekTable(kEur) + "</template>",
                         "EUR", "EUR not found, try diffrent symbol."},
                    Case{"TemplateInCodeCell",
                         tadekTable(tadekRow("EUR<template>X</template>", "4.28", "4.36")), "EUR",
                         "4.28/4.36"},
                    Case{"TemplateCellsDoNotCount",
                         tadekTable("<tr><td></td><td>EUR</td><td><template><td>9</td><td>9</td>"
                                    "</template></td><td>4.28</td><td>4.36</td></tr>"),
                         "EUR", "4.28/4.36"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// --- Kwadrat: "table#AutoNumber2 tbody tr", row 0 skipped, first match, bold texts.

std::string kwadratRow(std::string_view code, std::string_view buy, std::string_view sell) {
  // Four cells, with the code in cell 1 and the rates in cells 2 and 3, one place earlier than in
  // Tadek's rows. Bold tags are left to the caller, since several cases depend on where they stand
  // or on their absence.
  return "<tr><td><img src=f.gif></td><td>" + std::string(code) + "</td><td>" + std::string(buy) +
         "</td><td>" + std::string(sell) + "</td></tr>";
}

// Fills row 0, which the reader skips. It must be defined before kKwadratExample: constants in one
// source file are initialised in order, and kwadratTable reads this one while that example is
// being built.
const std::string kKwadratHeading =
    "<tr><td>Waluta</td><td>Kod</td><td>Kupno</td><td>Sprzedaż</td></tr>";

// Puts the heading before the given rows, so the first row passed in is row 1 and is read. With
// empty rows the table holds the heading alone, which TwoTablesOnlyFirstRowSkipped uses. Cases
// about a missing or moved heading write their table out by hand.
std::string kwadratTable(std::string_view rows, std::string_view id = "AutoNumber2") {
  return "<table id=\"" + std::string(id) + "\"><tbody>" + kKwadratHeading + std::string(rows) +
         "</tbody></table>";
}

// The code is the last word of the bold text, so "1 USD" gives USD. The second row has "eur" in
// lower case to show that the page's code is matched without regard to case.
const std::string kKwadratExample =
    kwadratTable(kwadratRow("<b>1 USD</b>", "<b>3.9500</b>", "<b>4.0500</b>") +
                 kwadratRow("<b>1 eur</b>", "<b>4.2500</b>", "<b>4.3200</b>"));

TEST(Kwadrat, WorkedExample) {
  EXPECT_EQ(Read(Office::Kwadrat, kKwadratExample, "EUR"), "4.2500/4.3200");
  EXPECT_EQ(Read(Office::Kwadrat, kKwadratExample, "eur"), "4.2500/4.3200");
  // The currency is trimmed before the search, and the no-break space U+00A0 counts as white
  // space.
  EXPECT_EQ(Read(Office::Kwadrat, kKwadratExample, " EUR\u00a0"), "4.2500/4.3200");
  EXPECT_EQ(Read(Office::Kwadrat, kKwadratExample, "GBP"), "currency GBP not found");
  // The message carries the currency as it was passed, not the trimmed and upper-cased form used
  // for the search; hence the two spaces on each side of gbp.
  EXPECT_EQ(Read(Office::Kwadrat, kKwadratExample, " gbp "), "currency  gbp  not found");
}

// Separate from TadekCases because the office is fixed in the test body and not carried in Case.
class KwadratCases : public testing::TestWithParam<Case> {};
TEST_P(KwadratCases, Reads) {
  EXPECT_EQ(Read(Office::Kwadrat, GetParam().Page, GetParam().Currency), GetParam().Expected);
}

// Often placed after an odd row: 4.25/4.32 in the result then means that the walk went on past
// that row, and "not found" means that it stopped there.
const std::string kBoldEur = kwadratRow("<b>1 EUR</b>", "<b>4.25</b>", "<b>4.32</b>");
// A second currency, needed to show that a row after a skipped one can still be read.
const std::string kBoldUsd = kwadratRow("<b>1 USD</b>", "<b>3.95</b>", "<b>4.05</b>");

// A row whose bold code is missing or blank is passed over, but once a code matches, that row
// decides, even if its rates are unusable and a good row follows. The selector needs a tbody, so
// with the heading in a thead, row 0 is the EUR row and gets skipped while USD is found. Bold
// texts are joined without a separator: "1" and "EUR" become "1EUR", which is not EUR. In the
// nested case the outer row's cell 1 is the inner "x", which has no bold text; the inner row comes
// next and gives 7/8.
INSTANTIATE_TEST_SUITE_P(
    Rules, KwadratCases,
    testing::Values(
        Case{"IdInOtherCase", kwadratTable(kBoldEur, "autonumber2"), "EUR",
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
             kwadratTable(kwadratRow("1 EUR", "<b>1</b>", "<b>2</b>") + kBoldEur), "EUR",
             "4.25/4.32"},
        Case{"BlankBoldCodeWalksOn",
             kwadratTable(kwadratRow("<b> &nbsp; </b>EUR", "<b>1</b>", "<b>2</b>") + kBoldEur),
             "EUR", "4.25/4.32"},
        Case{"LastWordCounts", kwadratTable(kwadratRow("<b>Euro\nEUR</b>", "<b>1</b>", "<b>2</b>")),
             "EUR", "1/2"},
        Case{"FirstWordDoesNot", kwadratTable(kwadratRow("<b>EUR 1</b>", "<b>1</b>", "<b>2</b>")),
             "EUR", "currency EUR not found"},
        Case{"BoldTextsJoinWithNothing",
             kwadratTable(kwadratRow("<b>1</b> <b>EUR</b>", "<b>1</b>", "<b>2</b>")), "EUR",
             "currency EUR not found"},
        Case{"BoldInsideCellAtDepth",
             kwadratTable(kwadratRow("<font><b>1 EUR</b></font>", "<p><b> 1 </b></p>", "<b>2</b>")),
             "EUR", "1/2"},
        Case{"RatesOutsideBoldStopTheWalk",
             kwadratTable(kwadratRow("<b>1 EUR</b>", "4.25", "4.32") + kBoldEur), "EUR",
             "currency EUR not found"},
        Case{"NoBoldSell", kwadratTable(kwadratRow("<b>1 EUR</b>", "<b>4.25</b>", "4.32")), "EUR",
             "currency EUR not found"},
        Case{"NoSellCell",
             kwadratTable("<tr><td></td><td><b>EUR</b></td><td><b>4.25</b></td></tr>"), "EUR",
             "currency EUR not found"},
        Case{"FirstOfTwoDecides",
             kwadratTable(kwadratRow("<b>EUR</b>", "<b></b>", "<b>1</b>") + kBoldEur), "EUR",
             "currency EUR not found"},
        Case{"NestedTableRowsAndCells",
             kwadratTable("<tr><td><table><tr><td>x</td><td><b>EUR</b></td><td><b>7</b></td>"
                          "<td><b>8</b></td></tr></table></td><td><b>USD</b></td><td><b>1</b></td>"
                          "<td><b>2</b></td></tr>"),
             "EUR", "7/8"},
        Case{"TwoTablesOnlyFirstRowSkipped",
             kwadratTable("") + "<table id=AutoNumber2>" + kBoldEur + "</table>", "EUR",
             "4.25/4.32"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    CurrentStandard, KwadratCases,
    testing::Values(
        Case{"NextLineAfterCode",
             kwadratTable(kwadratRow("<b>1 EUR\u0085</b>", "<b>4.25</b>", "<b>4.32</b>")), "EUR",
             "4.25/4.32"},
        Case{"NextLineBetweenWords",
             kwadratTable(kwadratRow("<b>1\u0085EUR</b>", "<b>4.25</b>", "<b>4.32</b>")), "EUR",
             "4.25/4.32"},
        Case{"VerticalTabAfterCode",
             kwadratTable(kwadratRow("<b>1 EUR\v</b>", "<b>4.25\v</b>", "<b>\u00854.32</b>")),
             "EUR", "4.25/4.32"},
        Case{"C1ControlInRate",
             kwadratTable(kwadratRow("<b>1 EUR</b>", "<b>4.25\u0080</b>", "<b>4.32</b>")), "EUR",
             "4.25\u0080/4.32"},
        Case{"TableInsideTemplate", "<template>" + kwadratTable(kBoldEur) + "</template>", "EUR",
             "currency EUR not found"},
        Case{"TemplateInBoldCode",
             kwadratTable(kwadratRow("<b>1 EUR<template>X</template></b>", "<b>4.25</b>",
                                     "<b>4.32</b>")),
             "EUR", "4.25/4.32"},
        Case{"BoldInsideTemplateNotRead",
             kwadratTable(kwadratRow("<b>1 EUR</b>", "<b>4.25</b><template><b>9</b></template>",
                                     "<b>4.32</b>")),
             "EUR", "4.25/4.32"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// --- SuperSam: a first-child table with three class conditions, any section, row 0 skipped,
// first match, the marked span's first word cut at "(".

std::string span(std::string_view text) {
  // The style value has to match exactly: lower case or a closing semicolon makes the reader
  // ignore the span. The cases for those two write their own spans instead of calling this.
  return "<span style=\"FONT-SIZE: medium\">" + std::string(text) + "</span>";
}

// The code is in cell 0 and is normally passed through span(); the rates in cells 2 and 3 are
// plain text, as no bold or marked element is needed around them. Cell 1 is a fixed filler.
std::string supersamRow(std::string_view code, std::string_view buy, std::string_view sell) {
  return "<tr><td>" + std::string(code) + "</td><td>1</td><td>" + std::string(buy) + "</td><td>" +
         std::string(sell) + "</td></tr>";
}

// Row 0 of each table made by supersamTable. It has to be defined before kSupersamExample, which
// is initialised through that function.
const std::string kSupersamHeading =
    "<tr><td>Waluta</td><td>Jedn.</td><td>Kupno</td><td>Sprzedaż</td></tr>";

// The default class holds three words; "cellPadding=4" and "width=90%" look like attributes but
// are part of the class value, and all three are required. What is passed as before lands inside
// the div ahead of the table: an element there means the table is no longer the first child, while
// text or a comment makes no difference.
std::string supersamTable(std::string_view rows,
                          std::string_view classes = "mceItemTable cellPadding=4 width=90%",
                          std::string_view before = "") {
  // Each table gets a div of its own, so two results joined together both still hold a first-child
  // table.
  return "<div>" + std::string(before) + "<table class=\"" + std::string(classes) + "\"><tbody>" +
         kSupersamHeading + std::string(rows) + "</tbody></table></div>";
}

// A line feed parts code and bracket in the first row, a space in the second; both must end the
// first word, leaving "USD" and "EUR".
const std::string kSupersamExample =
    supersamTable(supersamRow(span("USD\n(dolar)"), "3.9800", "4.0400") +
                  supersamRow(span("EUR (euro)"), "4.2600", "4.3100"));

TEST(Supersam, WorkedExample) {
  // The currency is upper-cased before the comparison. The page's code is not, as
  // PageCodeNotUpperCased shows.
  EXPECT_EQ(Read(Office::Supersam, kSupersamExample, "eur"), "4.2600/4.3100");
  EXPECT_EQ(Read(Office::Supersam, kSupersamExample, "USD"), "3.9800/4.0400");
  EXPECT_EQ(Read(Office::Supersam, kSupersamExample, "GBP"), "currency GBP not found");
}

// Keeps this office's cases apart from the others, with the same comparison of one result string.
class SupersamCases : public testing::TestWithParam<Case> {};
TEST_P(SupersamCases, Reads) {
  EXPECT_EQ(Read(Office::Supersam, GetParam().Page, GetParam().Currency), GetParam().Expected);
}

// Has no bracket after the code, so the cases built on it do not depend on the cut at "(".
const std::string kSpanEur = supersamRow(span("EUR"), "4.26", "4.31");

// The first word is taken and then cut at "(": "EUR(euro)" gives EUR, "1 EUR" gives 1, and "(EUR)"
// gives an empty code, which the currency " " matches once it is trimmed. Marked spans are joined
// without a separator, so "US" and "D" read as USD. Rows of a thead count here, unlike at Kwadrat,
// so a heading there uses up the one skipped row. That skip is counted over all matching tables
// together: after a table with only a heading, row 0 of the next one is read. A matching row with
// a blank buy rate or only three cells ends the search.
INSTANTIATE_TEST_SUITE_P(
    Rules, SupersamCases,
    testing::Values(
        Case{"NotFirstChild",
             supersamTable(kSpanEur, "mceItemTable cellPadding=4 width=90%", "<h2>x</h2>"), "EUR",
             "currency EUR not found"},
        Case{"TextAndCommentBeforeDoNotCount",
             supersamTable(kSpanEur, "mceItemTable cellPadding=4 width=90%", "text <!-- c -->"),
             "EUR", "4.26/4.31"},
        Case{"ClassWordsSplitAtTabAndLineFeed",
             supersamTable(kSpanEur, "x\tmceItemTable\ncellPadding=4 width=90%"), "EUR",
             "4.26/4.31"},
        Case{"ClassPieceMissing", supersamTable(kSpanEur, "mceItemTable cellPadding=4"), "EUR",
             "currency EUR not found"},
        Case{"ClassPieceInOtherCase",
             supersamTable(kSpanEur, "mceItemTable cellpadding=4 width=90%"), "EUR",
             "currency EUR not found"},
        Case{"ClassWordOnlyInsideAnother",
             supersamTable(kSpanEur, "mceItemTables cellPadding=4 width=90%"), "EUR",
             "currency EUR not found"},
        Case{"StyleInLowerCase",
             supersamTable("<tr><td><span style=\"font-size: medium\">EUR</span></td><td></td>"
                           "<td>1</td><td>2</td></tr>"),
             "EUR", "currency EUR not found"},
        Case{"StyleWithSemicolon",
             supersamTable("<tr><td><span style=\"FONT-SIZE: medium;\">EUR</span></td><td></td>"
                           "<td>1</td><td>2</td></tr>"),
             "EUR", "currency EUR not found"},
        Case{"PageCodeNotUpperCased", supersamTable(supersamRow(span("eur"), "1", "2")), "EUR",
             "currency EUR not found"},
        Case{"BracketRightAfterCode", supersamTable(supersamRow(span("EUR(euro)"), "1", "2")),
             "EUR", "1/2"},
        Case{"BracketFirst", supersamTable(supersamRow(span("(EUR)"), "1", "2")), "EUR",
             "currency EUR not found"},
        Case{"BracketFirstIsEmptySymbol", supersamTable(supersamRow(span("(EUR)"), "1", "2")), " ",
             "1/2"},
        Case{"UnitBeforeCode", supersamTable(supersamRow(span("1 EUR"), "1", "2")), "EUR",
             "currency EUR not found"},
        Case{"SpaceReducedBeforeTheCut",
             supersamTable(supersamRow(span("\n &nbsp;EUR&nbsp;&nbsp;\n (euro)"), "1", "2")), "EUR",
             "1/2"},
        Case{"LineBreakElement", supersamTable(supersamRow(span("GBP<br>(funt)"), "1", "2")), "GBP",
             "1/2"},
        Case{"TwoSpansJoin", supersamTable(supersamRow(span("US") + span("D"), "1", "2")), "USD",
             "1/2"},
        Case{"SpanAtDepthInCellZero",
             supersamTable(supersamRow("<p><strong>" + span("EUR") + "</strong></p>", "1", "2")),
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
             supersamTable("<tr><td>" + span("USD") + "<table><tr><td>" + span("EUR") +
                           "</td><td>1</td><td>7</td><td>8</td>"
                           "</tr></table></td><td>1</td><td>2</td><td>3</td></tr>"),
             "EUR", "7/8"},
        Case{"BlankBuyStopsTheWalk",
             supersamTable(supersamRow(span("EUR"), "&nbsp;", "4.31") + kSpanEur), "EUR",
             "currency EUR not found"},
        Case{"ThreeCells",
             supersamTable("<tr><td>" + span("EUR") + "</td><td>1</td><td>4.26</td></tr>" +
                           kSpanEur),
             "EUR", "currency EUR not found"},
        Case{"SeveralTablesOnlyFirstRowSkipped", supersamTable("") + supersamTable(kSpanEur), "EUR",
             "4.26/4.31"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// If U+0085 or the vertical tab were not white space, the cut at "(" would leave it attached to
// EUR and nothing would match. U+007F does stay in the rate. A row inside a template would come
// first and give 9/9 if it were visited, and a span inside one would turn the code into "USDEUR".
INSTANTIATE_TEST_SUITE_P(
    CurrentStandard, SupersamCases,
    testing::Values(
        Case{"NextLineAfterCode", supersamTable(supersamRow(span("EUR\u0085(euro)"), "1", "2")),
             "EUR", "1/2"},
        Case{"VerticalTabAfterCode", supersamTable(supersamRow(span("EUR\v(euro)"), "1", "2")),
             "EUR", "1/2"},
        Case{"DeleteInRate", supersamTable(supersamRow(span("EUR"), "4.26\x7f", "4.31")), "EUR",
             "4.26\x7f/4.31"},
        Case{"TemplateRowNotVisited",
             supersamTable("<template>" + supersamRow(span("EUR"), "9", "9") + "</template>" +
                           kSpanEur),
             "EUR", "4.26/4.31"},
        Case{"SpanInsideTemplateNotRead",
             supersamTable(supersamRow("<template>" + span("USD") + "</template>" + span("EUR"),
                                       "1", "2")),
             "EUR", "1/2"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// Compares the formats themselves, with their placeholders still unfilled, so a change of wording
// shows up here even where no page case produces that message.
TEST(Formats, AreTheOfficesTexts) {
  using ravo::fetching_data::FormatsOf;
  EXPECT_EQ(FormatsOf(Office::Tadek).Fetch, "Error with fetching: %w");
  EXPECT_EQ(FormatsOf(Office::Tadek).Parse, "Error with parsing: %w");
  EXPECT_EQ(FormatsOf(Office::Kwadrat).Fetch, "error fetching rates: %w");
  EXPECT_EQ(FormatsOf(Office::Kwadrat).Parse, "error parsing HTML: %w");
  // The same format with the currency in place of %s is what the page cases expect, for instance
  // "currency GBP not found".
  EXPECT_EQ(FormatsOf(Office::Supersam).NotFound, "currency %s not found");
}

// WalkRateTable on a document parsed once serves several currencies.
TEST(Walk, ReusesOneDocument) {
  // The second argument is a point in time, not a duration, so it is computed from the clock at
  // the call.
  auto parsed = html::Parse(kTadekExample, ravo::Clock::now() + std::chrono::seconds(30));
  // Has to stop the test on failure, because the lines below dereference the parsed value.
  ASSERT_TRUE(parsed.Ok());
  const auto eur = ravo::fetching_data::WalkRateTable(Office::Tadek, *parsed.Value, "EUR");
  // Walks the same tree again from its start; this passes only if the first walk left the document
  // as it was.
  const auto usd = ravo::fetching_data::WalkRateTable(Office::Tadek, *parsed.Value, "USD");
  ASSERT_TRUE(eur.Ok());
  ASSERT_TRUE(usd.Ok());
  EXPECT_EQ(eur.Value.BuyRate, "428.40");
  EXPECT_EQ(usd.Value.SellRate, "406.10");
  // Kwadrat's rules on Tadek's page: no table there has the id AutoNumber2, so the walk must fail
  // although the page does list EUR.
  const auto other = ravo::fetching_data::WalkRateTable(Office::Kwadrat, *parsed.Value, "EUR");
  ASSERT_FALSE(other.Ok());
  // A failed walk must leave both rates empty, not partly filled.
  EXPECT_TRUE(other.Value.BuyRate.empty() && other.Value.SellRate.empty());
}

}  // namespace
