#include "ravo/main/fetch_tasks.h"

#include <memory>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "ravo/fetching_data/fetchers.h"
#include "ravo/utilities/offices.h"

namespace ravo::main {

namespace {

#if defined(__GLIBC__)
// glibc gives a block of 128 KiB or more a mapping of its own, returned to the system on free,
// but raises that threshold each time such a block is freed, up to 32 MiB: after a few large
// pages a body and its copies come from the heaps of the client's thread and the task's, whose
// freed tops glibc keeps (malloc_trim trims only the main heap's top). Fixed at 1 MiB, every
// large block is a mapping of its own again and leaves with its page. Measured with
// scripts/page-memory.sh --window: without it the window kept up to 50 MB after a 16 MB page.
void KeepLargeBlocksMapped() {
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 1 << 20); });
}
#endif

}  // namespace

std::optional<OfficeTask> TaskOf(std::string_view key) {
  const utilities::OfficeFacts* office = utilities::OfficeByKey(key);
  if (!office) return std::nullopt;
  return OfficeTask{utilities::Offices().*office->Url, office->Deadline, &office->Page};
}

void RunFetchTask(utilities::AppState& state, const std::function<void()>& requestFrame,
                  const OfficeTask& task, const std::string& currency) {
  const base::Deadline deadline = base::NewDeadline(task.Timeout);
  // An office left at its placeholder is not fetched: the entry says how to set its host.
  base::Result<utilities::ExchangeRates> result;
  if (std::optional<base::Failure> noHost = utilities::NoHostFailure(task.Url))
    result.Error = std::move(noHost);
  else
    result = fetching_data::FetchRates(*task.Page, deadline, task.Url, currency);
#if defined(__GLIBC__)
  // The page's tree went back to the system with its arena and its large blocks with their
  // mappings (KeepLargeBlocksMapped); the walk's many small blocks came from malloc, partly in
  // this short-lived thread's own heap, which glibc does not trim by itself.
  malloc_trim(0);
#endif

  auto entry = std::make_shared<utilities::CantorEntry>();
  entry->URL = task.Url;
  if (result.Ok())
    entry->Rate = std::move(result.Value);
  else
    entry->Error = result.Error->Text;  // the rates of a failed read are ignored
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
#if defined(__GLIBC__)
  KeepLargeBlocksMapped();
#endif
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
