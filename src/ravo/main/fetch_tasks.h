// The background tasks that fetch one office's rates and hand them to the vault.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/deadline.h"
#include "base/failure.h"
#include "ravo/utilities/app_state.h"
#include "ravo/utilities/office_table.h"
#include "ravo/utilities/records.h"

namespace ravo::main {

struct OfficeTask {
  std::string Url;
  // The task's own deadline; the HTTP client caps each exchange at kExchangeLimit.
  base::Clock::duration Timeout;
  const utilities::PageRules* Page;  // how the office's page is read
};

// The task of the office with this key (OfficeFacts::Key): its address, deadline
// and page rules from the office table; none for any other key.
std::optional<OfficeTask> TaskOf(std::string_view key);

// One task, run on the calling thread: the office's page read without a lock, then under the
// vault's mutex the loading flag cleared, the new entry stored and a frame requested.
void RunFetchTask(utilities::AppState& state, const std::function<void()>& requestFrame,
                  const OfficeTask& task, const std::string& currency);

// Starts the task on a new thread and returns at once. Nothing waits for it or cancels it.
void StartFetchTask(utilities::AppState& state, std::function<void()> requestFrame,
                    std::string_view key, std::string currency);

}  // namespace ravo::main
