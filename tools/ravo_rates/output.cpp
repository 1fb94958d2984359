/*
 * Turns assessed readings into text for a terminal and JSON for scripts. The table, the one-office
 * block and the watch line first reduce a reading to a Row through RowOf, which cleans its texts,
 * and then pad, mark and colour those strings. JSON takes another path, through ReadingRecordOf
 * and AppendJsonObject, and so starts from the texts as read. The functions share no state and
 * return finished strings, leaving the writing to their caller. Best marks come ready from Assess;
 * here it is decided whether and how they show.
 */
#include "output.h"

#include <algorithm>
#include <optional>

#include "base/terminal_text.h"
#include "ravo/fetching_data/http_client.h"
#include "reading_fields.h"
#include "text_columns.h"
#include "times.h"
#include "translate.h"

namespace ravo::rates {
namespace {

constexpr std::string_view kBestColour = "\x1b[1;32m";
constexpr std::string_view kFailureColour = "\x1b[31m";
// Ends both colours; without it the colour would run on into the text that follows.
constexpr std::string_view kPlain = "\x1b[0m";

// One office's text output, every text made safe for a terminal.
struct Row {
  // Held as strings of its own, already cleaned, so the layouts can measure and join them as they
  // are.
  std::string Office, Currency;
  std::string Buy, Sell;      // per unit, or "-"
  std::string AtBuy, AtSell;  // what the amount comes to, or empty without one
  bool BestBuy = false, BestSell = false;
  std::string QuotedBuy, QuotedSell;  // as the page writes them
  std::string Per;                    // " per 100" for a quotation per 100 units
  std::string Status;                 // what an error status makes of the rates, or empty
  // When this is set, RowOf has filled nothing else but Office and Currency, so the layouts test
  // it before they use a rate.
  std::optional<std::string> Failure;
};

// Needs a.Of and its Office to be set, as both are followed without a test.
Row RowOf(const Assessed& a, const std::optional<Amount>& amount) {
  const Reading& r = *a.Of;
  Row row;
  row.Office = base::TerminalText(r.Office->Key);
  row.Currency = base::TerminalText(r.Currency);
  if (!r.Rates.Ok()) {
    // A result that is not Ok carries its Error, so it is followed directly. Returning here keeps
    // the code below from using a Value that was not read.
    row.Failure = base::TerminalText(r.Rates.Error->Text);
    return row;
  }
  // An office can answer with a quotation that is no rate, such as "0.00". Both sides then show
  // "-", while the quoted texts below still say what the page wrote.
  row.Buy = a.Rates ? a.Rates->BuyText : "-";
  row.Sell = a.Rates ? a.Rates->SellText : "-";
  if (amount) {
    // Stands in when there are no rates to exchange at, so that ExchangedText still decides what
    // both cells say. It is a named local because e refers to it.
    const Exchange none;
    const Exchange& e = a.Exchanged ? *a.Exchanged : none;
    row.AtBuy = ExchangedText(e.AtBuy, *amount, row.Currency);
    row.AtSell = ExchangedText(e.AtSell, *amount, row.Currency);
  }
  row.BestBuy = a.BestBuy;
  row.BestSell = a.BestSell;
  row.QuotedBuy = base::TerminalText(r.Rates.Value.BuyRate);
  row.QuotedSell = base::TerminalText(r.Rates.Value.SellRate);
  if (r.QuotedPer != 1) row.Per = PerUnitsText(r.QuotedPer);
  if (a.ErrorStatus()) row.Status = ErrorStatusNote(r.HttpStatus);
  return row;
}

// After a row's quotation: its error status, when it has one.
std::string StatusSuffix(const Row& row) {
  return row.Status.empty() ? std::string() : "  (" + row.Status + ")";
}

// A rate with its best mark (or a blank in its place, so that marked and unmarked rates line
// up), padded to `width` characters, coloured when it is best and `colour`.
std::string RateCell(const std::string& rate, bool best, bool marks, size_t width, bool colour) {
  // Without marks a best rate counts as an ordinary one, so it is not coloured either.
  best = best && marks;
  const std::string text = rate + (best ? std::string(kBestMark) : marks ? " " : "");
  // Padded before any colour goes in, because escape codes take up no columns and would spoil the
  // measured width.
  std::string padded = PaddedTo(text, width);
  if (!best || !colour) return padded;
  // The colour covers the text and not its padding. With "4.260*" and a width of 8, the two blanks
  // come after the reset. This relies on PaddedTo adding its blanks at the end and not shortening
  // the text, since substr throws when it starts past the end.
  return std::string(kBestColour) + text + std::string(kPlain) + padded.substr(text.size());
}

// A text with its best mark, coloured when `colour`.
std::string Marked(const std::string& text, bool best, bool colour) {
  // Used inside running text, so unlike RateCell it leaves no blank where the mark is missing.
  if (!best) return text;
  if (!colour) return text + std::string(kBestMark);
  return std::string(kBestColour) + text + std::string(kBestMark) + std::string(kPlain);
}

std::string FailureText(const std::string& failure, bool colour) {
  if (!colour) return failure;
  return std::string(kFailureColour) + failure + std::string(kPlain);
}

}  // namespace

std::string ErrorStatusNote(int httpStatus) {
  return Tr("HTTP status {status}: an error page, whose rates do not count",
            {{"status", std::to_string(httpStatus)}});
}

std::string PerUnitsText(int units) {
  // The blank is added outside the translated text, so a translation need not keep it.
  std::string text(1, ' ');
  // TRANSLATORS: after a quotation per 100 units: "426.00 / 431.00 per 100".
  text += Tr("per {units}", {{"units", std::to_string(units)}});
  return text;
}

bool ColourWanted(bool toTerminal, const char* noColor) {
  // noColor may be null, for a variable that is not set, so that is tested before its first
  // character is read. A value of "1" turns colour off.
  return toTerminal && (noColor == nullptr || *noColor == '\0');
}

// Each reading is counted along with itself, so a count above 1 means another of the same
// currency. Failed readings count too, as they do in Assess. No readings give false.
bool Compared(std::span<const Assessed> readings) {
  for (const Assessed& a : readings)
    if (std::count_if(readings.begin(), readings.end(),
                      [&](const Assessed& b) { return b.Of->Currency == a.Of->Currency; }) > 1)
      return true;
  return false;
}

std::string TextOf(std::span<const Assessed> readings, bool colour,
                   const std::optional<Amount>& amount) {
  // The size is tested first, so readings[0] exists when it is used. A single reading that failed
  // goes on to the table below, as does an empty list, which gives just the headings.
  if (readings.size() == 1 && readings[0].Of->Rates.Ok()) {
    const Row row = RowOf(readings[0], amount);
    // TRANSLATORS: the office's buy and sell rate, as labels and as columns' headings.
    const std::string buy = Tr("buy"), sell = Tr("sell");
    // TRANSLATORS: labels the office's own quotation ("as quoted 426.00 per 100"), and heads its
    // column.
    const std::string asQuoted = Tr("as quoted");
    // Measured rather than fixed, since translated labels differ in length. With "buy" and "sell"
    // the width is 4 + 2 = 6, so "buy" is followed by three blanks.
    const size_t labelWidth = std::max(WidthOf(buy), WidthOf(sell)) + 2;
    const size_t width = std::max(WidthOf(row.Buy), WidthOf(row.Sell)) + 2;
    std::string out = PaddedTo(buy, labelWidth) + PaddedTo(row.Buy, width) + asQuoted + " " +
                      row.QuotedBuy + row.Per + "\n" + PaddedTo(sell, labelWidth) +
                      PaddedTo(row.Sell, width) + asQuoted + " " + row.QuotedSell + row.Per + "\n";
    if (!row.Status.empty()) out += row.Status + "\n";
    if (amount) {
      const std::string what = AmountText(*amount, row.Currency) + " ";
      const std::string atBuy = what + std::string(AtBuyWord(*amount)),
                        atSell = what + std::string(AtSellWord(*amount));
      const size_t w = std::max(WidthOf(atBuy), WidthOf(atSell)) + 2;
      out += PaddedTo(atBuy, w) + row.AtBuy + "\n" + PaddedTo(atSell, w) + row.AtSell + "\n";
    }
    return out;
  }
  // All rows are made before any is written, because a column's width depends on its widest cell.
  std::vector<Row> rows;
  rows.reserve(readings.size());
  for (const Assessed& a : readings) rows.push_back(RowOf(a, amount));
  // Marks only where there is something to compare; a currency column for several.
  const bool marks = Compared(readings);
  // Comparing with the first reading is enough to find a second currency. With no readings the
  // lambda does not run, so readings[0] is not touched.
  const bool currencies = std::any_of(readings.begin(), readings.end(), [&](const Assessed& a) {
    return a.Of->Currency != readings[0].Of->Currency;
  });
  // RateCell puts a single blank where a mark is missing, so kBestMark has to stay one column wide
  // for the rates to line up.
  const size_t markWidth = marks ? kBestMark.size() : 0;
  // The amount's columns are headed by what it is and does, per currency: "500 gets".
  std::string atBuyHead, atSellHead;
  if (amount) {
    // The rows may be of several currencies, so a heading names none for an amount in foreign
    // currency, and PLN for one in zloty.
    const std::string what = TextOf(amount->Value, 0) + (amount->Zloty ? " PLN " : " ");
    atBuyHead = what + std::string(AtBuyWord(*amount));
    atSellHead = what + std::string(AtSellWord(*amount));
  }
  // TRANSLATORS: the columns' headings.
  const std::string officeHead = Tr("office"), currencyHead = Tr("currency"), buyHead = Tr("buy"),
                    sellHead = Tr("sell");
  // Widths start from the headings and grow with the cells, so a heading longer than its cells
  // still fits.
  size_t officeWidth = WidthOf(officeHead), currencyWidth = WidthOf(currencyHead);
  size_t buyWidth = WidthOf(buyHead), sellWidth = WidthOf(sellHead);
  size_t atBuyWidth = WidthOf(atBuyHead), atSellWidth = WidthOf(atSellHead);
  for (const Row& row : rows) {
    officeWidth = std::max(officeWidth, WidthOf(row.Office));
    currencyWidth = std::max(currencyWidth, WidthOf(row.Currency));
    // A failure's text runs across the rate columns, so it must not widen them. Its office and
    // currency have been measured above, as they are still shown in their columns.
    if (row.Failure) continue;
    buyWidth = std::max(buyWidth, WidthOf(row.Buy) + markWidth);
    sellWidth = std::max(sellWidth, WidthOf(row.Sell) + markWidth);
    atBuyWidth = std::max(atBuyWidth, WidthOf(row.AtBuy) + markWidth);
    atSellWidth = std::max(atSellWidth, WidthOf(row.AtSell) + markWidth);
  }
  std::string out = currencies ? PaddedTo(currencyHead, currencyWidth + 2) : "";
  out += PaddedTo(officeHead, officeWidth + 2) + PaddedTo(buyHead, buyWidth + 2) +
         PaddedTo(sellHead, sellWidth + 2);
  if (amount) out += PaddedTo(atBuyHead, atBuyWidth + 2) + PaddedTo(atSellHead, atSellWidth + 2);
  // The last column is not padded, so lines do not end in padding.
  out += std::string(Tr("as quoted")) + "\n";
  for (const Row& row : rows) {
    if (currencies) out += PaddedTo(row.Currency, currencyWidth + 2);
    out += PaddedTo(row.Office, officeWidth + 2);
    if (row.Failure) {
      out += FailureText(*row.Failure, colour) + "\n";
      continue;
    }
    out += RateCell(row.Buy, row.BestBuy, marks, buyWidth + 2, colour);
    out += RateCell(row.Sell, row.BestSell, marks, sellWidth + 2, colour);
    if (amount) {
      // The amounts carry the marks of their rates and are not compared again.
      out += RateCell(row.AtBuy, row.BestBuy, marks, atBuyWidth + 2, colour);
      out += RateCell(row.AtSell, row.BestSell, marks, atSellWidth + 2, colour);
    }
    out += row.QuotedBuy + " / " + row.QuotedSell + row.Per + StatusSuffix(row) + "\n";
  }
  return out;
}

// Unless asArray is set, only readings[0] is written, so the caller must pass at least one
// reading.
std::string JsonOf(std::span<const Assessed> readings, bool asArray,
                   const std::optional<Amount>& amount) {
  std::string out;
  if (!asArray) {
    AppendJsonObject(out, ReadingRecordOf(readings[0], amount), OfReading, 0);
    return out + "\n";
  }
  out += '[';
  for (size_t i = 0; i < readings.size(); ++i) {
    // The separator goes before each item, which leaves no comma after the last. Its two blanks
    // match the indent of 2 passed below, which places the object's fields and closing brace.
    out += i == 0 ? "\n  " : ",\n  ";
    AppendJsonObject(out, ReadingRecordOf(readings[i], amount), OfReading, 2);
  }
  // An empty array closes on the same line, as "[]".
  return out + (readings.empty() ? "]\n" : "\n]\n");
}

std::string JsonLineOf(const Assessed& reading, const std::optional<Amount>& amount) {
  std::string out;
  // No indent is passed, since JSON Lines needs the whole object on one line.
  AppendJsonObject(out, ReadingRecordOf(reading, amount), OfReading);
  return out + "\n";
}

std::string WatchLineOf(const Assessed& reading, bool marks, bool colour,
                        const std::optional<Amount>& amount, bool currency) {
  const Row row = RowOf(reading, amount);
  // Watch lines are written one at a time and cannot be measured together. Taking the widest key
  // of all known offices keeps the lines of different offices aligned.
  size_t officeWidth = 0;
  for (const utilities::OfficeFacts& o : utilities::kOffices)
    officeWidth = std::max(officeWidth, WidthOf(o.Key));
  std::string line = LocalDateTime(reading.Of->FetchedAt) + "  ";
  if (currency) line += row.Currency + "  ";
  line += PaddedTo(row.Office, officeWidth + 2);
  if (row.Failure) return line + FailureText(*row.Failure, colour) + "\n";
  const size_t markWidth = marks ? kBestMark.size() : 0;
  // The width comes from this rate alone, leaving two blanks after it: "4.260" with marks gets 5 +
  // 1 + 2 = 8 columns, and 7 without.
  line += std::string(Tr("buy")) + " " +
          RateCell(row.Buy, row.BestBuy, marks, WidthOf(row.Buy) + markWidth + 2, colour);
  line += std::string(Tr("sell")) + " " +
          RateCell(row.Sell, row.BestSell, marks, WidthOf(row.Sell) + markWidth + 2, colour);
  line += std::string(Tr("as quoted")) + " " + row.QuotedBuy + " / " + row.QuotedSell + row.Per +
          StatusSuffix(row);
  // A quotation that is no rate comes to nothing, so the amount is left out here, where the table
  // would still fill its cells.
  if (amount && reading.Rates) {
    line += "  " + AmountText(*amount, row.Currency) + " " + std::string(AtBuyWord(*amount)) + " " +
            Marked(row.AtBuy, row.BestBuy && marks, colour) + ", " +
            std::string(AtSellWord(*amount)) + " " +
            Marked(row.AtSell, row.BestSell && marks, colour);
  }
  return line + "\n";
}

}  // namespace ravo::rates
