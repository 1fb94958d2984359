// The shapes of rate pages that the readers know, each by name: how a page of that shape is
// walked to the buy and sell texts of one currency. Offices whose pages share a shape share its
// layout by reference (office_table.h), and the page generators of the development tools write
// pages of each shape.
//
// Plain data with no screen in it, below both the screen and the page readers.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace ravo::utilities {

// Where a text of a rate row is read: the text of cell `Cell` (the row's td elements at any
// depth, counted from 0) or, when `Inside` holds a selector, the joined text of the elements
// inside that cell that it selects; trimmed either way. A missing cell has no text.
struct CellText {
  size_t Cell;
  std::string_view Inside;
};

// Which words of a row's code text make its code.
enum class CodeWords { All, First, Last };

// Where a rate row states how many units its rates are for: nowhere (the office's own rule
// holds), as the first word of the code's text when that text has more than one ("100 HUF"),
// or as the first word of a cell of its own.
enum class UnitPlace { None, BeforeCode, Cell };

// How a page of one shape is read. Every page goes through the same frame: fetch it, parse it,
// form the target code from the currency asked for, walk the rows that `RowSelector` selects
// from the whole document in document order, and fail with the office's not-found text unless a
// row gave both a buy and a sell text. These are the parts in which the shapes differ.
struct PageLayout {
  std::string_view Name;  // how the layout is named where it is chosen (lower case, dashes)
  std::string_view RowSelector;
  bool TargetTrimmedUpperCased;  // the currency is trimmed and upper-cased; else taken as passed
  bool FirstRowIsHeading;        // the first selected row of the whole page is skipped
  // A matching row ends the walk; otherwise every row is visited and the last match wins.
  bool FirstMatchDecides;
  // The row's code: these words of this text, cut before the first `CodeEndsBefore` ('\0' cuts
  // nothing), upper-cased or not. A row matches when its code equals the target.
  CellText Code;
  CodeWords Words;
  char CodeEndsBefore;
  bool CodeUpperCased;
  // What a matching row sets, whatever the texts are; the verdict comes after the walk.
  CellText Buy;
  CellText Sell;
  // The unit its rates are quoted for, where the page states one (the window takes every rate
  // as the office's table says; ravo-rates reads the unit).
  UnitPlace Unit = UnitPlace::None;
  CellText UnitCell = {0, ""};  // with UnitPlace::Cell
};

namespace layouts {
// One row per currency in the body of a "kursy_walut" table: the code alone in cell 1, the
// rates in cells 3 and 4. Every row counts, and a later row with the same code wins.
extern const PageLayout kKursyWalut;
// The table "AutoNumber2": a heading row, then one row per currency, everything that counts in
// bold: "1 EUR" (the unit and the code) in cell 1, the rates in cells 2 and 3. The first row
// with the code decides.
extern const PageLayout kAutoNumber;
// A TinyMCE table ("mceItemTable"): a heading row, then one row per currency, "EUR (euro)" in a
// marked span of cell 0, the unit in cell 1, the rates in cells 2 and 3. The first row with the
// code decides.
extern const PageLayout kMceTable;
}  // namespace layouts

// Every layout above, in that order.
extern const std::span<const PageLayout* const> kPageLayouts;

// The layout with this name (byte for byte), or none.
const PageLayout* PageLayoutByName(std::string_view name);

}  // namespace ravo::utilities
