#include "ravo/main/fetch_tasks.h"

#include <memory>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "ravo/utilities/offices.h"

namespace ravo::main {

std::optional<OfficeTask> TaskOf(std::string_view key) {
  const utilities::OfficeFacts* office = utilities::OfficeByKey(key);
  if (!office) return std::nullopt;
  return OfficeTask{utilities::Offices().*office->Url, office->Deadline, office->Read};
}

void RunFetchTask(utilities::AppState& state, const std::function<void()>& requestFrame,
                  const OfficeTask& task, const std::string& currency) {
  const base::Deadline deadline = base::NewDeadline(task.Timeout);
  base::Result<utilities::ExchangeRates> result = task.Read(deadline, task.Url, currency);

  auto entry = std::make_shared<utilities::CantorEntry>();
  entry->URL = task.Url;
  if (result.Ok()) {
    entry->Rate = std::move(result.Value);
  } else {
    entry->Error = result.Error->Text;  // the rates of a failed read are ignored
  }
  {
    std::lock_guard lock(state.Vault->Mu);
    state.IsLoading.store(false);
    state.Vault->LastEntry = std::move(entry);
    if (requestFrame) requestFrame();
  }
  base::ReleaseDeadline(deadline);
}

void StartFetchTask(utilities::AppState& state, std::function<void()> requestFrame,
                    std::string_view key, std::string currency) {
  std::optional<OfficeTask> task = TaskOf(key);
  if (!task) return;
  std::thread([&state, requestFrame = std::move(requestFrame), task = std::move(*task),
               currency = std::move(currency)] {
#if defined(__linux__)
    // Named for debuggers and for counting the tasks still running (ps -L, /proc/PID/task).
    pthread_setname_np(pthread_self(), "ravo-fetch");
#endif
    RunFetchTask(state, requestFrame, task, currency);
  }).detach();
}

}  // namespace ravo::main
