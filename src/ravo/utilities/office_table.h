// The exchange offices: one row each, holding every fact that the program, ravo-rates and the
// tests know of an office: its key and button, where its rate page is, how long a fetch may
// take, how it quotes, and the rules by which its page is read.
//
// Plain data, below both the screen and the page readers: the screen draws the buttons and
// formats the rates from it, the readers walk each page by its office's rules, and the
// program's wiring in main joins the two. So this header names the application state and the
// click tracker without including them: the readers that include it see no screen.
#pragma once

#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "toolkit/color.h"

namespace toolkit {
struct ClickState;
}

namespace ravo::utilities {

struct AppState;

// The offices' rate-page addresses, built from the table and the host settings (offices.h).
struct OfficeUrls {
  std::string TadekUrl;     // https://HOST
  std::string KwadratUrl;   // https://HOST/tabela.htm
  std::string SupersamUrl;  // http://HOST/
};

// An office's failure texts. `Fetch` and `Parse` wrap a cause ("%w"); `NotFound` names the
// currency as the caller passed it ("%s").
struct ReaderFormats {
  std::string_view Fetch;
  std::string_view Parse;
  std::string_view NotFound;
};

// Where a text of a rate row is read: the text of cell `Cell` (the row's td elements at any
// depth, counted from 0) or, when `Inside` holds a selector, the joined text of the elements
// inside that cell that it selects; trimmed either way. A missing cell has no text.
struct CellText {
  size_t Cell;
  std::string_view Inside;
};

// Which words of a row's code text make its code.
enum class CodeWords { All, First, Last };

// How an office's page is read. Every page goes through the same frame: fetch it, parse it,
// form the target code from the currency asked for, walk the rows that `RowSelector` selects
// from the whole document in document order, and fail with the not-found text unless a row
// gave both a buy and a sell text. These are the parts in which the offices differ.
struct PageRules {
  ReaderFormats Formats;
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
};

// How an office's button looks: its background, and its outline while it is selected.
struct OfficeLook {
  toolkit::Color Background;
  toolkit::Color Outline;
};

struct OfficeFacts {
  std::string_view Key;                         // what SelectedCantor holds while it is selected
  std::string_view Label;                       // its button's text, the same in every language
  toolkit::ClickState& (*Button)(AppState& s);  // its button's click tracker in the state
  OfficeLook Look;
  std::string_view HostSetting;   // the setting that names its web host
  std::string_view DefaultHost;   // without the setting: a name that never resolves
  std::string_view Scheme;        // "https" or "http"
  std::string_view Path;          // after the host
  std::string OfficeUrls::*Url;   // where its address is kept
  std::chrono::seconds Deadline;  // its fetch's deadline
  bool QuotedPer100;              // its rates are for 100 units, not for one
  PageRules Page;
};

// Tadek, Kwadrat and SuperSam: the order of the office rows, of the click polling and of the
// settings.
extern const std::span<const OfficeFacts> kOffices;

// The office with this key (byte for byte), or none.
const OfficeFacts* OfficeByKey(std::string_view key);

// The office whose address in `urls` is `url`, compared byte for byte; none for any other text.
const OfficeFacts* OfficeByUrl(const OfficeUrls& urls, std::string_view url);

}  // namespace ravo::utilities
