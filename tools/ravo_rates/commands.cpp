/*
 * Reads offices once, records them or shows what is kept, and turns each outcome into an exit
 * status. Fresh readings are assessed together and passed to Record before anything is said about
 * them. Kept ones are selected by QueryOf and become text, a chart or a summary. A history that
 * does not exist yet travels as a null HistoryDb pointer, which Plot and Summarize take as no
 * readings. Standard output ends through Finished, or through ReportOutputFailure once a write has
 * failed.
 */
#include "commands.h"

#include <cstdlib>
#include <thread>

#include "base/ascii.h"
#include "chart_history.h"
#include "chart_module.h"
#include "history_output.h"
#include "out_stream.h"
#include "output.h"
#include "ravo/utilities/currencies.h"
#include "reading.h"
#include "recording.h"
#include "summary.h"
#include "translate.h"

namespace ravo::rates {
namespace {

// The history is written out in pieces of about this size.
constexpr size_t kOutputPiece = size_t{64} * 1024;

// Keeps the readings in the history: none when they are kept, else why not.
std::optional<base::Failure> Record(std::span<const Assessed> readings) {
  const std::vector<StoredReading> kept = StoredReadingsOf(readings);
  // With nothing to store the history is not even opened, so such a round neither makes the file
  // nor fails on it.
  if (kept.empty()) return std::nullopt;
  const base::Result<std::string> path = HistoryFile();
  if (!path.Ok()) return path.Error;
  base::Result<HistoryDb> history = OpenHistoryToWrite(path.Value);
  if (!history.Ok()) return history.Error;
  // One transaction for the whole group: a failure keeps none of it, while a reading whose
  // currency, time and office are already there is passed over without an error.
  return StoreReadings(history.Value, kept).Error;
}

// Needs at least one currency and uses only the first. Offices left empty means no filter to
// ForEachStored, so all offices also covers kept readings of an office that the command does not
// list.
HistoryQuery QueryOf(const Command& command) {
  HistoryQuery q;
  q.Currency = command.Currencies[0];
  if (!command.AllOffices)
    for (const utilities::OfficeFacts* o : command.Offices) q.Offices.emplace_back(o->Key);
  if (command.Since) q.Since = *command.Since;
  return q;
}

int Plot(const Command& command, HistoryDb* history) {
  base::Result<std::vector<ChartOffice>> offices;
  if (history) offices = ChartOfficesOf(*history, QueryOf(command));
  if (!offices.Ok()) {
    Complain(offices.Error->Text);
    return 1;
  }
  const ChartData data = ChartDataOf(offices.Value, command.Currencies[0]);
  const std::string_view file = command.PlotFile;
  // The ending decides, in either case: "a.SVG" is drawn as SVG, "a.svg.png" as PNG. The length is
  // tested first because size() - 4 would wrap round for a shorter name and substr would throw.
  const bool svg =
      file.size() >= 4 && base::EqualsIgnoringAsciiCase(file.substr(file.size() - 4), ".svg");
  const base::Result<void> drawn =
      PlotChart(data, svg ? ChartFormat::Svg : ChartFormat::Png, command.PlotFile);
  if (!drawn.Ok()) {
    Complain(drawn.Error->Text);
    return 1;
  }
  return 0;
}

int Summarize(const Command& command, HistoryDb* history, const std::string& path) {
  SummaryBuilder builder;
  if (history) {
    // StoredSpan looks at the currency and times but not at the offices, so for chosen offices the
    // span may be wider than their own readings. That only makes the halves uneven.
    const HistoryQuery query = QueryOf(command);
    const base::Result<std::optional<std::pair<int64_t, int64_t>>> span =
        StoredSpan(*history, query);
    if (!span.Ok()) {
      Complain(span.Error->Text);
      return 1;
    }
    // The span's later half is read at the same time on a connection of its own (the history
    // is in WAL mode: readers do not wait for each other), then taken after the earlier one.
    HistoryQuery earlier = query, later = query;
    std::optional<HistoryDb> second;
    if (span.Value && span.Value->second > span.Value->first) {
      base::Result<std::optional<HistoryDb>> opened = OpenHistoryToRead(path);
      // Without a second connection both queries keep the full range and only the earlier one is
      // run, so one thread reads everything and the failed open is no error.
      if (opened.Ok() && opened.Value) {
        second = std::move(opened.Value);
        // Before is exclusive and Since inclusive, so a reading at the middle falls in the later
        // half only. For a span of 100 to 201 the middle is 100 + 101 / 2 = 150: one query takes
        // times below 150, the other 150 and up.
        earlier.Before = later.Since =
            span.Value->first + (span.Value->second - span.Value->first) / 2;
      }
    }
    // The thread fills a builder and a result of its own, so the two reads share no state that
    // needs a lock.
    SummaryBuilder laterPart;
    base::Result<void> laterRead;
    std::thread reader;
    if (second)
      reader = std::thread([&] {
        laterRead = ForEachStored(*second, later, [&](const StoredRow& row) {
          AddRow(laterPart, row);
          return true;
        });
      });
    const base::Result<void> read = ForEachStored(*history, earlier, [&](const StoredRow& row) {
      AddRow(builder, row);
      return true;
    });
    // Joined before laterRead is looked at and before any return: destroying a thread that is
    // still joinable ends the program. If none was started, laterRead is still a success and
    // laterPart empty.
    if (reader.joinable()) reader.join();
    for (const base::Result<void>* r :
         {&read, static_cast<const base::Result<void>*>(&laterRead)}) {
      if (r->Ok()) continue;
      Complain(r->Error->Text);
      return 1;
    }
    Merge(builder, laterPart);
  }
  // Taken once, so that the summary and its text reckon from the same moment.
  const int64_t now = MicrosOf(Clock::now());
  const std::vector<OfficeSummary> offices = Finish(builder, now);
  if (offices.empty()) {
    Complain(Tr("no readings of {currency} kept in {file}",
                {{"currency", command.Currencies[0]}, {"file", path}}));
    return Finished(0);
  }
  if (const std::optional<OutputFailure> failed =
          WriteOut(SummaryText(offices, command.Currencies[0], now)))
    return ReportOutputFailure(*failed);
  return Finished(0);
}

}  // namespace

int Finished(int status) {
  if (const std::optional<OutputFailure> failed = FinishOut()) {
    // Reported even when the command had already failed; the earlier status then stays.
    const int failedStatus = ReportOutputFailure(*failed);
    return status == 0 ? failedStatus : status;
  }
  return status;
}

int RunRead(const Command& command, const utilities::OfficeUrls& urls) {
  std::vector<Reading> readings;
  if (command.Url)
    readings = ReadOffice(*command.Offices[0], *command.Url, command.Currencies);
  else
    readings = ReadOffices(command.Offices, urls, command.Currencies);
  const std::vector<Assessed> assessed = Assess(readings, command.Exchanged);

  // 0 only when every office answered with rates that count.
  bool allAnswered = true, allCount = true;
  for (const Assessed& a : assessed) {
    allAnswered = allAnswered && a.Of->Rates.Ok();
    allCount = allCount && a.Counts();
  }
  // With no readings at all both flags stay true and the status is 0.
  int status = allCount ? 0 : 1;
  // Kept first, then shown, as a watch does: a reading that was shown is in the history, or the
  // line before it says why not.
  if (command.Record) {
    if (const std::optional<base::Failure> notKept = Record(assessed)) {
      Complain(notKept->Text);
      status = 1;
    }
  }
  // JSON is written for failed readings too. Otherwise a single failed reading is told as an error
  // line alone; with one reading, allAnswered being false proves that its Error is set.
  std::optional<OutputFailure> failed;
  if (command.Json)
    failed =
        WriteOut(JsonOf(assessed, readings.size() > 1 || command.AllOffices, command.Exchanged));
  else if (readings.size() == 1 && !allAnswered)
    Complain(readings[0].Rates.Error->Text);
  else
    failed = WriteOut(TextOf(assessed, ColourWanted(OutIsTerminal(), std::getenv("NO_COLOR")),
                             command.Exchanged));
  if (failed) return ReportOutputFailure(*failed);
  return Finished(status);
}

int RunRecord(const Command& command, const utilities::ProgramSettings& settings) {
  // The currencies set (the settings refuse an empty code), or every one of the table when
  // none is.
  std::vector<std::string> currencies =
      CurrenciesOf(settings.RecordCurrencies).value_or(std::vector<std::string>());
  if (currencies.empty())
    for (const utilities::CurrencyFacts& c : utilities::kCurrencies)
      currencies.emplace_back(c.Code);
  const std::vector<Reading> readings = ReadOffices(command.Offices, settings.Urls, currencies);
  const std::vector<Assessed> assessed = Assess(readings);
  int status = 0;
  // A failed store does not end the command: the loop below still names each reading that does not
  // count.
  if (const std::optional<base::Failure> notKept = Record(assessed)) {
    Complain(notKept->Text);
    status = 1;
  }
  // What was not kept, for the journal; nothing on standard output.
  for (const Assessed& a : assessed) {
    if (a.Counts()) continue;
    status = 1;
    const Reading& r = *a.Of;
    // An answer with rates can still not count. Its error status is given as the reason first, and
    // only without one the quotation itself.
    std::string why = r.Rates.Ok() ? (a.ErrorStatus() ? ErrorStatusNote(r.HttpStatus)
                                                      : std::string(Tr("its quotation is no rate")))
                                   : r.Rates.Error->Text;
    Complain(std::string(r.Office->Key) + " " + r.Currency + ": " + why);
  }
  return Finished(status);
}

int RunHistory(const Command& command) {
  const base::Result<std::string> path = HistoryFile();
  if (!path.Ok()) {
    Complain(path.Error->Text);
    return 1;
  }
  base::Result<std::optional<HistoryDb>> history = OpenHistoryToRead(path.Value);
  if (!history.Ok()) {
    Complain(history.Error->Text);
    return 1;
  }
  // Points into history, which must outlive every use of db.
  HistoryDb* db = history.Value ? &*history.Value : nullptr;
  if (command.Format == HistoryFormat::Plot) return Plot(command, db);
  if (command.Format == HistoryFormat::Summary) return Summarize(command, db, path.Value);

  std::string out = HistoryHead(command.Format);
  HistoryWriter writer;
  writer.Format = command.Format;
  std::optional<OutputFailure> failed;
  if (db) {
    // Returning false stops the reading after a failed write. A piece ends only after a whole row,
    // so it can exceed kOutputPiece by part of one.
    const base::Result<void> read = ForEachStored(*db, QueryOf(command), [&](const StoredRow& r) {
      AppendHistoryRow(writer, out, r);
      if (out.size() < kOutputPiece) return true;
      failed = WriteOut(out);
      out.clear();
      return !failed;
    });
    // Looked at before read, because ForEachStored reports success when the callback stops it.
    if (failed) return ReportOutputFailure(*failed);
    if (!read.Ok()) {
      // The rows read before the error still go out, without the tail; the status is 1 whatever
      // this write does.
      WriteOut(out);
      Complain(read.Error->Text);
      return Finished(1);
    }
  }
  // Only the head is in out by now, and text drops it for the message. JSON and CSV go on, so an
  // empty result still gets its head and tail.
  if (writer.Rows == 0 && command.Format == HistoryFormat::Text) {
    Complain(Tr("no readings of {currency} kept in {file}",
                {{"currency", command.Currencies[0]}, {"file", path.Value}}));
    return Finished(0);
  }
  out += HistoryTail(writer);
  if ((failed = WriteOut(out))) return ReportOutputFailure(*failed);
  return Finished(0);
}

}  // namespace ravo::rates
