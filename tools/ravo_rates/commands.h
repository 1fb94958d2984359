// The commands of ravo-rates, each from its command line to its exit status: reading offices
// once, showing the history, and (watch.h) watching.
#pragma once

#include "arguments.h"
#include "ravo/utilities/office_table.h"
#include "ravo/utilities/offices.h"

namespace ravo::rates {

// One office, or all of them at the same time, written once; with --record kept in the history
// first, then written. 0 when every office answered with rates that count (Assessed::Counts), 1
// when any failed, gave no rate or came with an error status, or the output or the history
// could not be written.
int RunRead(const Command& command, const utilities::OfficeUrls& urls);

// `ravo-rates record`, as the recording timer runs it: every office once for the currencies of
// RAVO_RECORD_CURRENCIES (every currency of the table without it), kept in the history; nothing
// on standard output, a line on standard error for each office and currency not kept. 0 when
// every one was kept.
int RunRecord(const Command& command, const utilities::ProgramSettings& settings);

// The kept readings as text, JSON or CSV, or drawn into a chart. 1 when the history cannot be
// read, the output or the chart cannot be written, or there is nothing to draw.
int RunHistory(const Command& command);

// The end of every command that wrote standard output: `status`, unless closing standard output
// failed, which is said and makes it 1.
int Finished(int status);

}  // namespace ravo::rates
