/*
 * Turns kept rows into text of the chosen format. The caller puts HistoryHead first, then calls
 * AppendHistoryRow for each row with one HistoryWriter, then HistoryTail with that writer, whose
 * row count decides the JSON separators and closing. RatesOfRow supplies each row's per-unit rates
 * and works them out only when an office's quotation differs from its last one. The plot and
 * summary formats get no text here, though their rows are counted too.
 */
#include "history_output.h"

#include "output.h"
#include "ravo/utilities/office_table.h"
#include "reading_fields.h"
#include "text_columns.h"
#include "times.h"
#include "translate.h"

namespace ravo::rates {
namespace {

constexpr size_t kTimeWidth = 19;  // "2026-01-05 14:03:05"
constexpr size_t kRateWidth = 5;   // "4.260"

// The text's columns: as wide as the widest office key or rate of the usual width, or as the
// column's heading in the user's language.
struct Columns {
  size_t Office = 0, Buy = 0, Sell = 0;
};

// The headings are translated and measured at the first call and then kept, so the head and the
// rows line up on the same widths.
const Columns& ColumnWidths() {
  static const Columns widths = [] {
    Columns c;
    c.Office = WidthOf(Tr("office"));
    for (const utilities::OfficeFacts& o : utilities::kOffices)
      c.Office = std::max(c.Office, WidthOf(o.Key));
    c.Buy = std::max(kRateWidth, WidthOf(Tr("buy")));
    c.Sell = std::max(kRateWidth, WidthOf(Tr("sell")));
    return c;
  }();
  return widths;
}

// `text`, then blanks up to `width`, and at least two: a rate wider than its column pushes the
// next one on rather than running into it ("425000.000  4.310", never "425000.0004.310").
void AppendPadded(std::string& out, std::string_view text, size_t width) {
  out += text;
  const size_t w = WidthOf(text);
  // `width` includes the gap, so callers pass the column's width plus 2: in a column of 5, "4.260"
  // gets 7 - 5 = 2 blanks and "-" gets 6. The test also keeps the unsigned subtraction from
  // wrapping.
  out.append(w + 2 <= width ? width - w : 2, ' ');
}

// What the formats write of a kept row.
ReadingRecord KeptRecordOf(const StoredRow& row, const std::optional<PerUnit>& rates) {
  ReadingRecord r;
  r.Office = row.Office;
  r.Currency = row.Currency;
  r.Answered = true;
  r.Buy = row.Buy;
  r.Sell = row.Sell;
  r.QuotedPer = row.QuotedPer;
  // Points into the caller's optional, so the record must be used before the next RatesOfRow,
  // which may overwrite or move those rates.
  r.Rates = rates ? &*rates : nullptr;
  r.FetchedAt = row.ReadAt;
  return r;
}

}  // namespace

const std::optional<PerUnit>& RatesOfRow(LastRates& last, const StoredRow& row) {
  auto office = std::find_if(last.Offices.begin(), last.Offices.end(),
                             [&](const LastRates::Office& o) { return o.Key == row.Office; });
  if (office == last.Offices.end()) {
    last.Offices.push_back({std::string(row.Office), "", "", 0, std::nullopt});
    office = last.Offices.end() - 1;
  } else if (office->Buy == row.Buy && office->Sell == row.Sell &&
             office->QuotedPer == row.QuotedPer) {
    return office->Rates;
  }
  // Copied, because the row's texts last only for the call that receives it, while later rows are
  // compared with them.
  office->Buy = row.Buy;
  office->Sell = row.Sell;
  office->QuotedPer = row.QuotedPer;
  office->Rates = PerUnitOf({office->Buy, office->Sell}, row.QuotedPer);
  return office->Rates;
}

std::string HistoryHead(HistoryFormat format) {
  switch (format) {
    case HistoryFormat::Json:
      return "[";
    case HistoryFormat::Csv:
      return CsvHeader();
    case HistoryFormat::Text:
      return PaddedTo(Tr("time"), kTimeWidth + 2) +
             PaddedTo(Tr("office"), ColumnWidths().Office + 2) +
             PaddedTo(Tr("buy"), ColumnWidths().Buy + 2) +
             PaddedTo(Tr("sell"), ColumnWidths().Sell + 2) + Tr("as quoted") + "\n";
    case HistoryFormat::Plot:
    case HistoryFormat::Summary:
      break;
  }
  return "";
}

void AppendHistoryRow(HistoryWriter& writer, std::string& out, const StoredRow& row) {
  const bool first = writer.Rows++ == 0;
  const std::optional<PerUnit>& rates = RatesOfRow(writer.Last, row);

  switch (writer.Format) {
    case HistoryFormat::Text: {
      AppendLocalDateTimeMicros(out, row.ReadAt);
      out += "  ";
      const size_t officeStart = out.size();
      AppendForTerminal(out, row.Office);
      // Measured on what was appended, since the terminal form may differ from the kept key.
      const size_t officeWidth = WidthOf(std::string_view(out).substr(officeStart));
      const Columns& columns = ColumnWidths();
      out.append(officeWidth <= columns.Office ? columns.Office + 2 - officeWidth : 2, ' ');
      AppendPadded(out, rates ? rates->BuyText : "-", columns.Buy + 2);
      AppendPadded(out, rates ? rates->SellText : "-", columns.Sell + 2);
      AppendForTerminal(out, row.Buy);
      out += " / ";
      AppendForTerminal(out, row.Sell);
      if (row.QuotedPer != 1) {
        // Rows quoted per 1 leave the remembered text alone: 100, 1, 100 makes it once, but 100,
        // 1000, 100 three times.
        if (row.QuotedPer != writer.PerUnits) {
          writer.PerUnits = row.QuotedPer;
          writer.PerText = PerUnitsText(row.QuotedPer);
        }
        out += writer.PerText;
      }
      out += '\n';
      return;
    }
    case HistoryFormat::Json:
      // The separator goes before an object, so no row needs to know whether it is the last.
      out += first ? "\n" : ",\n";
      AppendJsonObject(out, KeptRecordOf(row, rates), OfKept);
      return;
    case HistoryFormat::Csv:
      AppendCsvRow(out, KeptRecordOf(row, rates));
      return;
    case HistoryFormat::Plot:
    case HistoryFormat::Summary:
      return;
  }
}

std::string HistoryTail(const HistoryWriter& writer) {
  // With no rows, the head's "[" and this make "[]" on one line.
  if (writer.Format == HistoryFormat::Json) return writer.Rows > 0 ? "\n]\n" : "]\n";
  return "";
}

}  // namespace ravo::rates
