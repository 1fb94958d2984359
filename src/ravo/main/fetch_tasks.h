// The background tasks that fetch one office's rates and hand them to the vault.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "base/deadline.h"
#include "base/failure.h"
#include "ravo/utilities/app_state.h"
#include "ravo/utilities/offices.h"
#include "ravo/utilities/records.h"

namespace ravo::main {

struct OfficeTask {
  std::string Url;
  // The task's own deadline; the HTTP client caps each exchange at kExchangeLimit.
  base::Clock::duration Timeout;
  utilities::Reader Read;
};

// The task of the office with key "tadek", "kwadrat" or "supersam"; none for any other key.
std::optional<OfficeTask> TaskOf(std::string_view key);

// One task, run on the calling thread: the reader without a lock, then under the vault's mutex
// the loading flag cleared, the new entry stored and a frame requested.
void RunFetchTask(utilities::AppState& state, const std::function<void()>& requestFrame,
                  const OfficeTask& task, const std::string& currency);

// Starts the task on a new thread and returns at once. Nothing waits for it or cancels it.
void StartFetchTask(utilities::AppState& state, std::function<void()> requestFrame,
                    std::string_view key, std::string currency);

}  // namespace ravo::main
