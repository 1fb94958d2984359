// Readings on their way into the history: where the history is, and what of a reading is kept.
#pragma once

#include <span>
#include <vector>

#include "base/failure.h"
#include "history.h"
#include "reading.h"

namespace ravo::rates {

// The history's file from the process's environment, or the failure that says why there is
// none.
base::Result<std::string> HistoryFile();

// What is kept of the readings that answered: the quotation, with per-unit values where it is
// a rate (rate_rule.h). Failures and pages that came with an error status are not kept.
std::vector<StoredReading> StoredReadingsOf(std::span<const Assessed> readings);

}  // namespace ravo::rates
