#include "ravo/fetching_data/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "base/clock.h"
#include "ravo/fetching_data/connection_pool.h"
#include "ravo/fetching_data/curl_functions.h"
#include "ravo/fetching_data/stream_resets.h"
#include "ravo/fetching_data/transfer.h"

namespace ravo::fetching_data {
namespace {

// Idle connections kept for reuse in all; the per-host limit and the idle time are the pool's.
constexpr long kMaxIdleConnections = 10;
// While transfers run, the client thread wakes at least this often to notice released deadlines.
constexpr int kReleaseCheckMs = 50;

struct ClientState {
  CURLM* Multi = nullptr;
  std::mutex Mu;  // guards Incoming and Stopping
  std::vector<Transfer*> Incoming;
  bool Stopping = false;
  std::thread Worker;
  // Owned by the worker thread.
  std::vector<Transfer*> Active;
  ConnectionPool Pool;
};

void HandBack(Transfer* t, base::Result<HttpResponse> outcome) {
  std::lock_guard lock(t->Mu);
  t->Outcome = std::move(outcome);
  t->Finished = true;
  t->Done.notify_one();
}

// The request on the transfer's connection has ended: the connection may now wait idle.
void ReleaseConnection(ClientState& c, Transfer* t) {
  if (t->Connection >= 0) RequestEnded(c.Pool, t->Connection, base::Clock::now());
  t->Connection = -1;
}

// Ends a transfer on the client thread: takes it out of the multi handle and hands the outcome
// back. `reason` overrides libcurl's when the client itself ended the transfer.
void Finish(ClientState& c, Transfer* t, CURLcode code, std::string_view reason = {}) {
  Curl().MultiRemoveHandle(c.Multi, t->Easy);
  ReleaseConnection(c, t);
  c.Active.erase(std::remove(c.Active.begin(), c.Active.end(), t), c.Active.end());
  base::Result<HttpResponse> out = OutcomeOf(*t, code, reason);
  Curl().EasyCleanup(t->Easy);
  t->Easy = nullptr;
  HandBack(t, std::move(out));
}

// Hands the transfer's current request to libcurl, with what is left of the exchange's time.
void SendRequest(ClientState& c, Transfer* t) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(t->Until - base::Clock::now()).count();
  // libcurl reads a zero timeout as "none", so a spent time bound never reaches it.
  if (left <= 0) return Finish(c, t, CURLE_OPERATION_TIMEDOUT, "deadline exceeded");
  Curl().EasySetopt(t->Easy, CURLOPT_TIMEOUT_MS, long(left));
  if (Curl().MultiAddHandle(c.Multi, t->Easy) != CURLM_OK) Finish(c, t, CURLE_FAILED_INIT);
}

void Start(ClientState& c, Transfer* t) {
  c.Active.push_back(t);
  SendRequest(c, t);
}

// A response has been read to its end: the exchange ends, or its next request goes out.
void ResponseDone(ClientState& c, Transfer* t) {
  NextStep next = AfterResponse(*t);
  if (!next.Follow) return Finish(c, t, next.Code, next.Reason);
  Curl().MultiRemoveHandle(c.Multi, t->Easy);
  ReleaseConnection(c, t);
  StartNextHop(*t, std::move(next.Url), std::move(next.Parts));
  SendRequest(c, t);
}

void RunClient(ClientState& c) {
#if defined(__linux__)
  // Named for debuggers; otherwise it would inherit the name of the thread that made the client.
  pthread_setname_np(pthread_self(), "ravo-http");
#endif
  for (;;) {
    std::vector<Transfer*> fresh;
    bool stopping = false;
    {
      std::lock_guard lock(c.Mu);
      fresh.swap(c.Incoming);
      stopping = c.Stopping;
    }
    for (Transfer* t : fresh) Start(c, t);
    if (stopping) {
      while (!c.Active.empty())
        Finish(c, c.Active.front(), CURLE_ABORTED_BY_CALLBACK, "HTTP client stopped");
      break;
    }
    int running = 0;
    Curl().MultiPerform(c.Multi, &running);
    int left = 0;
    while (CURLMsg* msg = Curl().MultiInfoRead(c.Multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      char* t = nullptr;
      Curl().EasyGetinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      auto* done = reinterpret_cast<Transfer*>(t);
      if (msg->data.result == CURLE_OK)
        ResponseDone(c, done);
      else
        Finish(c, done, msg->data.result);
    }
    for (size_t i = 0; i < c.Active.size();) {
      Transfer* t = c.Active[i];
      if (t->Released->load())
        Finish(c, t, CURLE_ABORTED_BY_CALLBACK, "deadline released");
      else
        ++i;
    }
    const base::Clock::time_point now = base::Clock::now();
    CloseExpired(c.Pool, now);
    long timeout = -1;
    Curl().MultiTimeout(c.Multi, &timeout);
    if (!c.Active.empty() && (timeout < 0 || timeout > kReleaseCheckMs)) timeout = kReleaseCheckMs;
    // Wake up when the next idle connection is due to be closed.
    if (const auto expiry = NextExpiry(c.Pool)) {
      const long due = long(std::chrono::ceil<std::chrono::milliseconds>(
                                std::max(*expiry - now, base::Clock::duration{}))
                                .count());
      if (timeout < 0 || due < timeout) timeout = due;
    }
    if (timeout < 0) timeout = 24L * 3600 * 1000;  // idle: sleep until a request wakes us
    Curl().MultiPoll(c.Multi, nullptr, 0, int(timeout), nullptr);
  }
  Curl().MultiCleanup(c.Multi);
}

// Wakes the client thread while holding the client's mutex: the thread cleans the multi handle
// up only after it has seen `Stopping`, which it reads under that mutex.
void StopClient(ClientState& c) {
  {
    std::lock_guard lock(c.Mu);
    c.Stopping = true;
    Curl().MultiWakeup(c.Multi);
  }
  c.Worker.join();
}

ClientState& httpClient();

// The server reset the stream of `easy`'s transfer before its end (stream_resets.h).
void NoteReset(void* easy) {
  for (Transfer* t : httpClient().Active)
    if (t->Easy == easy) t->StreamReset = true;
}

// The process's one client, made on first use. It stops and closes its connections at exit,
// before libcurl's TLS library tears itself down.
ClientState& httpClient() {
  static ClientState* client = [] {
    Curl().GlobalInit(CURL_GLOBAL_DEFAULT);
    auto* c = new ClientState;
    NoteStreamResets(NoteReset);
    c->Multi = Curl().MultiInit();
    if (c->Multi == nullptr) return c;  // no thread: every request fails at once (HttpGet)
    Curl().MultiSetopt(c->Multi, CURLMOPT_MAXCONNECTS, kMaxIdleConnections);
    c->Worker = std::thread(RunClient, std::ref(*c));
    std::atexit([] { StopClient(httpClient()); });
    return c;
  }();
  return *client;
}

base::Result<HttpResponse> FailedAtOnce(std::string_view url, std::string_view reason) {
  return {{}, base::NewFailure(base::FailureKind::Fetch, FailureText(url, reason))};
}

}  // namespace

base::Result<HttpResponse> HttpGet(ParsedUrl url, const base::Deadline& deadline,
                                   base::Clock::time_point until) {
  ClientState& c = httpClient();
  // libcurl could not start (or be loaded): its text for that says why.
  if (c.Multi == nullptr) return FailedAtOnce(url.Text, Curl().EasyStrerror(CURLE_FAILED_INIT));
  if (deadline.Released->load()) return FailedAtOnce(url.Text, "deadline released");
  if (until <= base::Clock::now()) return FailedAtOnce(url.Text, "deadline exceeded");
  if (ReservedInvalidHost(url.Parts.get())) return FailedAtOnce(url.Text, kReservedRefusal);
  // Roots that could not be read: no https request goes out without them.
  if (const std::string refusal = RootsRefusal(url.Parts.get()); !refusal.empty())
    return FailedAtOnce(url.Text, refusal);
  Transfer t;
  t.Until = until;
  t.Released = deadline.Released;
  t.Pool = &c.Pool;
  t.Active = &c.Active;
  t.Easy = NewEasy(&t);
  if (!t.Easy) return FailedAtOnce(url.Text, "cannot start a transfer");
  AimAt(&t, std::move(url.Text), std::move(url.Parts));
  {
    std::lock_guard lock(c.Mu);
    if (c.Stopping) {
      Curl().EasyCleanup(t.Easy);
      return FailedAtOnce(t.Url, "HTTP client stopped");
    }
    c.Incoming.push_back(&t);
    Curl().MultiWakeup(c.Multi);
  }
  std::unique_lock lock(t.Mu);
  t.Done.wait(lock, [&] { return t.Finished; });
  return std::move(t.Outcome);
}

base::Result<HttpResponse> HttpGet(std::string_view url, const base::Deadline& deadline,
                                   base::Clock::time_point until) {
  // A URL that does not parse still goes to libcurl, which fails it with its own reason.
  return HttpGet(ParsedUrl{std::string(url), PartsOf(url)}, deadline, until);
}

}  // namespace ravo::fetching_data
