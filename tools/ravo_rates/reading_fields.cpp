/*
 * Writes a reading as JSON or CSV from one table of fields. ReadingRecordOf flattens an Assessed
 * into a record; AppendJsonObject and AppendCsvRow then walk the table, ask each field's function
 * for a tagged FieldValue, and write it by its type. CsvColumns is derived from the same table,
 * which keeps the header and the rows in step. A record holds pointers into the Assessed it came
 * from, so it has to be written while that still exists.
 */
#include "reading_fields.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/redact.h"
#include "base/terminal_text.h"
#include "text_columns.h"
#include "times.h"

namespace ravo::rates {
namespace {

// A field's value, as each format writes it.
struct FieldValue {
  enum class Type { Null, Text, Number, Whole, Flag, Time };
  // Says which of the members below holds the value; the writers look at no other.
  Type Is = Type::Null;
  // Borrowed, not copied: the text must stay in place until the value is written.
  std::string_view Text;  // Text
  Decimal Number{};       // Number: exact, written with the digits it has
  int64_t Whole = 0;      // Whole; Time: microseconds since 1970-01-01 UTC
  bool Flag = false;      // Flag
};

using Type = FieldValue::Type;

// This and the helpers below fill FieldValue by position, so reordering its members would put
// values in the wrong ones.
FieldValue Null() {
  return {};
}
FieldValue Text(std::string_view text) {
  return {Type::Text, text};
}
// Null depends on `present`, not on the text: an office that answered with an empty quotation
// gives an empty text.
FieldValue TextIf(bool present, std::string_view text) {
  return present ? Text(text) : Null();
}
FieldValue Number(const Decimal& value) {
  return {Type::Number, {}, value};
}
FieldValue NumberIf(const std::optional<Decimal>& value) {
  return value ? Number(*value) : Null();
}
FieldValue Whole(int64_t value) {
  return {Type::Whole, {}, {}, value};
}
FieldValue Flag(bool value) {
  return {Type::Flag, {}, {}, 0, value};
}

// One row of the table. Value is a plain function pointer, so its lambdas cannot capture and must
// take all they need from the record.
struct ReadingField {
  std::string_view Name;
  unsigned Of;               // FieldOf
  std::string_view CsvName;  // its header in the history's CSV; empty: not a column there
  FieldValue (*Value)(const ReadingRecord& r);
};

// The sets are bits, so a field can belong to both and AppendJsonObject can test for one with &.
constexpr unsigned kBoth = OfReading | OfKept;

// Every field, in the JSON objects' order.
constexpr ReadingField kFields[] = {
    {"office", kBoth, "office", [](const ReadingRecord& r) { return Text(r.Office); }},
    {"currency", kBoth, "currency", [](const ReadingRecord& r) { return Text(r.Currency); }},
    {"url", OfReading, "", [](const ReadingRecord& r) { return Text(r.Url); }},
    {"httpStatus", OfReading, "",
     [](const ReadingRecord& r) { return r.HttpStatus != 0 ? Whole(r.HttpStatus) : Null(); }},
    {"buy", kBoth, "buy", [](const ReadingRecord& r) { return TextIf(r.Answered, r.Buy); }},
    {"sell", kBoth, "sell", [](const ReadingRecord& r) { return TextIf(r.Answered, r.Sell); }},
    {"quotedPer", kBoth, "quotedPer", [](const ReadingRecord& r) { return Whole(r.QuotedPer); }},
    {"buyPerUnit", kBoth, "",
     [](const ReadingRecord& r) { return r.Rates ? Text(r.Rates->BuyText) : Null(); }},
    {"sellPerUnit", kBoth, "",
     [](const ReadingRecord& r) { return r.Rates ? Text(r.Rates->SellText) : Null(); }},
    // The CSV's per-unit columns are the exact numbers.
    {"buyPerUnitValue", kBoth, "buyPerUnit",
     [](const ReadingRecord& r) { return r.Rates ? Number(r.Rates->Buy) : Null(); }},
    {"sellPerUnitValue", kBoth, "sellPerUnit",
     [](const ReadingRecord& r) { return r.Rates ? Number(r.Rates->Sell) : Null(); }},
    {"bestBuy", OfReading, "", [](const ReadingRecord& r) { return Flag(r.BestBuy); }},
    {"bestSell", OfReading, "", [](const ReadingRecord& r) { return Flag(r.BestSell); }},
    {"amount", OfReading, "",
     [](const ReadingRecord& r) { return TextIf(!r.Amount.empty(), r.Amount); }},
    {"amountAtBuy", OfReading, "",
     [](const ReadingRecord& r) { return r.Exchanged ? NumberIf(r.Exchanged->AtBuy) : Null(); }},
    {"amountAtSell", OfReading, "",
     [](const ReadingRecord& r) { return r.Exchanged ? NumberIf(r.Exchanged->AtSell) : Null(); }},
    {"error", OfReading, "",
     [](const ReadingRecord& r) { return r.Error ? Text(*r.Error) : Null(); }},
    {"errorKind", OfReading, "",
     [](const ReadingRecord& r) { return r.Kind ? Text(NameOf(*r.Kind)) : Null(); }},
    {"fetchedAt", kBoth, "fetchedAt",
     [](const ReadingRecord& r) {
       // The microseconds travel in Whole; the type Time is what makes the writers put them as a
       // timestamp and not as a plain number.
       return FieldValue{Type::Time, {}, {}, r.FetchedAt};
     }},
};

// The CSV's columns: the reading's time first, as the history is ordered, then the fields in
// their order.
const std::vector<const ReadingField*>& CsvColumns() {
  // Built once, on first use. The pointers stay good because kFields lasts as long as the program.
  static const std::vector<const ReadingField*> columns = [] {
    std::vector<const ReadingField*> out;
    for (const ReadingField& f : kFields)
      if (f.Name == "fetchedAt") out.push_back(&f);
    // The time is already in front, so it is passed over here. The columns come out as fetchedAt,
    // office, currency, buy, sell, quotedPer, buyPerUnit, sellPerUnit.
    for (const ReadingField& f : kFields)
      if (!f.CsvName.empty() && f.Name != "fetchedAt") out.push_back(&f);
    return out;
  }();
  return columns;
}

// An exact number with the digits it has: "4.25", "3.9765".
void AppendNumber(std::string& out, const Decimal& value) {
  // The 0 asks for no least number of decimals, where the per-unit texts ask for kLeastDecimals.
  out += TextOf(value, 0);
}

// Numbers are written straight from their decimal digits and without quotes, so no rounding
// through a floating-point value comes in. Texts go through AppendJsonString for escaping; a time
// needs just its quotes.
void AppendJsonValue(std::string& out, const FieldValue& v) {
  switch (v.Is) {
    case Type::Null:
      out += "null";
      return;
    case Type::Text:
      AppendJsonString(out, v.Text);
      return;
    case Type::Number:
      AppendNumber(out, v.Number);
      return;
    case Type::Whole:
      out += std::to_string(v.Whole);
      return;
    case Type::Flag:
      out += v.Flag ? "true" : "false";
      return;
    case Type::Time:
      out += '"';
      AppendRfc3339Micros(out, v.Whole);
      out += '"';
      return;
  }
}

}  // namespace

ReadingRecord ReadingRecordOf(const Assessed& a, const std::optional<Amount>& amount) {
  const Reading& r = *a.Of;
  ReadingRecord record;
  record.Office = r.Office->Key;
  record.Currency = r.Currency;
  record.Url = base::RedactedUrl(r.Url);  // a password on the command line stays hidden
  record.HttpStatus = r.HttpStatus;
  // Answered means that the page gave a quotation, not that it is a rate: for "0.00" Buy and Sell
  // are set while Rates below stays null.
  record.Answered = r.Rates.Ok();
  if (record.Answered) {
    record.Buy = r.Rates.Value.BuyRate;
    record.Sell = r.Rates.Value.SellRate;
  } else {
    record.Error = r.Rates.Error->Text;
  }
  record.QuotedPer = r.QuotedPer;
  if (amount) record.Amount = AmountText(*amount, r.Currency);
  // Points into the optional held by `a`, as Rates does below, so passing a temporary Assessed and
  // keeping the record would leave both dangling.
  record.Exchanged = a.Exchanged ? &*a.Exchanged : nullptr;
  record.Rates = a.Rates ? &*a.Rates : nullptr;
  record.BestBuy = a.BestBuy;
  record.BestSell = a.BestSell;
  record.Kind = a.Error;
  record.FetchedAt = MicrosOf(r.FetchedAt);
  return record;
}

void AppendJsonString(std::string& out, std::string_view text) {
  // Printable ASCII without a quote or backslash needs no escaping, so it is copied as it is.
  // Bytes of 0x80 and above fail the test whether char is signed (they are negative) or not (they
  // are above 0x7f).
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
  });
  if (plain) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  // Anything else through the JSON writer, which escapes it and writes bytes that are not UTF-8
  // as U+FFFD.
  out += base::JsonWithoutControls(
      nlohmann::json(std::string(text))
          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AppendJsonObject(std::string& out, const ReadingRecord& record, FieldOf of, int indent) {
  // A negative indent asks for the compact form on one line. With an indent of 2, fields start
  // after four blanks and the closing brace after two; the blanks before the opening brace are the
  // caller's.
  const bool pretty = indent >= 0;
  const std::string fieldIndent(pretty ? static_cast<size_t>(indent) + 2 : 0, ' ');
  out += '{';
  // Fields outside `of` are skipped, so a place in the table does not tell whether a comma is due.
  bool first = true;
  for (const ReadingField& f : kFields) {
    if ((f.Of & of) == 0) continue;
    if (!first) out += ',';
    first = false;
    if (pretty) out.append("\n").append(fieldIndent);
    out += '"';
    out += f.Name;
    out += pretty ? "\": " : "\":";
    AppendJsonValue(out, f.Value(record));
  }
  if (pretty) out.append("\n").append(static_cast<size_t>(indent), ' ');
  out += '}';
}

std::string CsvHeader() {
  std::string header;
  for (const ReadingField* f : CsvColumns()) {
    // An empty header marks the first column, which works because CsvColumns starts with
    // fetchedAt, whose name is not empty.
    if (!header.empty()) header += ',';
    header += f->CsvName;
  }
  return header + "\r\n";
}

void AppendCsvRow(std::string& out, const ReadingRecord& record) {
  // A flag rather than a look at `out`, which may already hold earlier rows.
  bool first = true;
  for (const ReadingField* f : CsvColumns()) {
    if (!first) out += ',';
    first = false;
    const FieldValue v = f->Value(record);
    switch (v.Is) {
      case Type::Null:
        // Nothing is written, but the comma before it has been, so the later columns keep their
        // places.
        break;
      case Type::Text:
        // Texts can come from a page, so they alone need the quoting and the formula rule.
        AppendCsvField(out, v.Text);
        break;
      case Type::Number:
        AppendNumber(out, v.Number);
        break;
      case Type::Whole:
        out += std::to_string(v.Whole);
        break;
      case Type::Flag:
        out += v.Flag ? "true" : "false";
        break;
      case Type::Time:
        AppendRfc3339Micros(out, v.Whole);
        break;
    }
  }
  out += "\r\n";
}

void AppendCsvField(std::string& out, std::string_view raw) {
  std::string text;
  // Cleaned first, so that the tests below see the characters that will really be written.
  AppendForTerminal(text, raw);
  // What a spreadsheet reads as a formula (OWASP's list of CSV injection): shown as text with a
  // ' before it, which the spreadsheet does not show.
  const bool formula =
      !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
  // A text marked this way is also quoted, even without a comma in it: -4.25 is written as
  // "'-4.25".
  if (formula) text.insert(0, 1, '\'');
  if (!formula && text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    // A quote inside a quoted field is doubled, so a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace ravo::rates
