#include "ravo/fetching_data/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace ravo::fetching_data {
namespace {

// Idle connections kept for reuse, in all and per host, and how long one may wait.
constexpr long maxIdleConnections = 10;
constexpr int maxIdlePerHost = 2;
constexpr long maxIdleSeconds = 30;
// A chain may make ten requests; a redirect that would need an eleventh fails the exchange.
constexpr long maxRedirects = 9;
// While transfers run, the client thread wakes at least this often to notice released deadlines.
constexpr int releaseCheckMs = 50;

// One GET, from the caller's hand-over to the outcome. Between the two the client thread alone
// touches it; the hand-over and the outcome pass through the client's mutex and `Mu`.
struct transfer {
  std::string Url;     // as the caller wrote it
  std::string Origin;  // scheme://host:port, for the per-host idle limit
  CURL* Easy = nullptr;
  std::shared_ptr<std::atomic<bool>> Released;
  char ErrorText[CURL_ERROR_SIZE] = {};
  bool FinalHeaders = false;  // the current response is final and its headers are complete
  bool SawLocation = false;   // the current response has a Location header
  bool TooLarge = false;
  std::string Body;

  std::mutex Mu;
  std::condition_variable Done;
  bool Finished = false;
  httpOutcome Outcome;
};

struct clientState {
  CURLM* Multi = nullptr;
  std::mutex Mu;  // guards Incoming and Stopping
  std::vector<transfer*> Incoming;
  bool Stopping = false;
  std::thread Worker;
  // Owned by the worker thread.
  std::vector<transfer*> Active;
  std::map<std::string, int> InFlight;  // per origin
};

std::string failureText(std::string_view url, std::string_view reason) {
  std::string text = "Get ";
  text.append(quoteUrl(url)).append(": ").append(reason);
  return text;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char a = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
    if (a != prefix[i]) return false;
  }
  return true;
}

bool isFollowedRedirect(long code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Tracks which response the header lines belong to, so that a failure can be told apart as
// "no response" (before the final headers) or "body cannot be read" (after them).
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<transfer*>(user);
  const std::string_view line(data, size * count);
  if (startsWithNoCase(line, "http/")) {
    // A new response begins: a redirect was followed or an interim response ended.
    t->FinalHeaders = false;
    t->SawLocation = false;
    t->Body.clear();
  } else if (startsWithNoCase(line, "location:")) {
    t->SawLocation = true;
  } else if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(t->Easy, CURLINFO_RESPONSE_CODE, &code);
    t->FinalHeaders = code >= 200 && !(isFollowedRedirect(code) && t->SawLocation);
  }
  return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<transfer*>(user);
  const size_t n = size * count;
  if (n > maxBodyBytes - t->Body.size()) {
    t->TooLarge = true;
    return 0;  // makes libcurl end the transfer with a write error
  }
  t->Body.append(data, n);
  return n;
}

void handBack(transfer* t, httpOutcome outcome) {
  std::lock_guard lock(t->Mu);
  t->Outcome = std::move(outcome);
  t->Finished = true;
  t->Done.notify_one();
}

// Ends a transfer on the client thread: takes it out of the multi handle and hands the outcome
// back. `reason` overrides libcurl's when the client itself ended the transfer.
void finish(clientState& c, transfer* t, CURLcode code, std::string_view reason = {}) {
  curl_multi_remove_handle(c.Multi, t->Easy);
  c.Active.erase(std::remove(c.Active.begin(), c.Active.end(), t), c.Active.end());
  if (--c.InFlight[t->Origin] == 0) c.InFlight.erase(t->Origin);

  httpOutcome out;
  if (code == CURLE_OK && reason.empty()) {
    out.GotHeaders = true;
    out.Body = std::move(t->Body);
  } else {
    long redirects = 0;
    char* effective = nullptr;
    curl_easy_getinfo(t->Easy, CURLINFO_REDIRECT_COUNT, &redirects);
    curl_easy_getinfo(t->Easy, CURLINFO_EFFECTIVE_URL, &effective);
    const std::string url = redirects > 0 && effective ? std::string(effective) : t->Url;
    std::string why(reason);
    if (why.empty() && t->TooLarge) why = "response body larger than 16 MiB";
    if (why.empty()) why = t->ErrorText[0] ? t->ErrorText : curl_easy_strerror(code);
    out.GotHeaders = t->FinalHeaders;
    out.Error = NewFailure(failureText(url, why));
  }
  curl_easy_cleanup(t->Easy);
  t->Easy = nullptr;
  handBack(t, std::move(out));
}

void start(clientState& c, transfer* t) {
  // Keeping at most two idle connections per host: a transfer that starts while two others to
  // the same host are in flight closes its connection when it ends instead of pooling it.
  if (c.InFlight[t->Origin]++ >= maxIdlePerHost)
    curl_easy_setopt(t->Easy, CURLOPT_FORBID_REUSE, 1L);
  c.Active.push_back(t);
  if (curl_multi_add_handle(c.Multi, t->Easy) != CURLM_OK) finish(c, t, CURLE_FAILED_INIT);
}

void runClient(clientState& c) {
#if defined(__linux__)
  // Named for debuggers; otherwise it would inherit the name of the thread that made the client.
  pthread_setname_np(pthread_self(), "ravo-http");
#endif
  for (;;) {
    std::vector<transfer*> fresh;
    bool stopping = false;
    {
      std::lock_guard lock(c.Mu);
      fresh.swap(c.Incoming);
      stopping = c.Stopping;
    }
    for (transfer* t : fresh) start(c, t);
    if (stopping) {
      while (!c.Active.empty())
        finish(c, c.Active.front(), CURLE_ABORTED_BY_CALLBACK, "HTTP client stopped");
      break;
    }

    int running = 0;
    curl_multi_perform(c.Multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(c.Multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      char* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      finish(c, reinterpret_cast<transfer*>(t), msg->data.result);
    }
    for (size_t i = 0; i < c.Active.size();) {
      transfer* t = c.Active[i];
      if (t->Released->load()) {
        finish(c, t, CURLE_ABORTED_BY_CALLBACK, "deadline released");
      } else {
        ++i;
      }
    }

    long timeout = -1;
    curl_multi_timeout(c.Multi, &timeout);
    if (!c.Active.empty() && (timeout < 0 || timeout > releaseCheckMs)) timeout = releaseCheckMs;
    if (timeout < 0) timeout = 24L * 3600 * 1000;  // idle: sleep until a request wakes us
    curl_multi_poll(c.Multi, nullptr, 0, int(timeout), nullptr);
  }
  curl_multi_cleanup(c.Multi);
}

clientState* theClient = nullptr;

// Wakes the client thread while holding the client's mutex: the thread cleans the multi handle
// up only after it has seen `Stopping`, which it reads under that mutex.
void stopClient() {
  {
    std::lock_guard lock(theClient->Mu);
    theClient->Stopping = true;
    curl_multi_wakeup(theClient->Multi);
  }
  theClient->Worker.join();
}

// The process's one client, made on first use. It stops and closes its connections at exit,
// before libcurl's TLS library tears itself down.
clientState& httpClient() {
  static clientState* client = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto* c = new clientState;
    c->Multi = curl_multi_init();
    curl_multi_setopt(c->Multi, CURLMOPT_MAXCONNECTS, maxIdleConnections);
    c->Worker = std::thread(runClient, std::ref(*c));
    theClient = c;
    std::atexit(stopClient);
    return c;
  }();
  return *client;
}

// The bundle of extra trusted roots named by SSL_CERT_FILE, read once.
const std::string& extraRoots() {
  static const std::string file = [] {
    const char* v = std::getenv("SSL_CERT_FILE");
    return std::string(v ? v : "");
  }();
  return file;
}

std::string originOf(std::string_view url) {
  std::string origin;
  CURLU* u = curl_url();
  if (curl_url_set(u, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK) {
    for (auto [part, flags] : {std::pair{CURLUPART_SCHEME, 0u}, std::pair{CURLUPART_HOST, 0u},
                               std::pair{CURLUPART_PORT, unsigned(CURLU_DEFAULT_PORT)}}) {
      char* value = nullptr;
      if (curl_url_get(u, part, &value, flags) == CURLUE_OK) {
        origin.append(value).append("|");
        curl_free(value);
      }
    }
  }
  curl_url_cleanup(u);
  return origin;
}

// Names under the reserved .invalid domain never resolve (RFC 6761), so they are refused here
// without asking a resolver: the program's placeholder office hosts are such names.
bool reservedInvalidHost(std::string_view url) {
  CURLU* u = curl_url();
  std::string host;
  char* value = nullptr;
  if (curl_url_set(u, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &value, 0) == CURLUE_OK) {
    host = value;
    curl_free(value);
  }
  curl_url_cleanup(u);
  for (char& ch : host) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  if (!host.empty() && host.back() == '.') host.pop_back();
  constexpr std::string_view kInvalid = ".invalid";
  return host == "invalid" || (host.size() > kInvalid.size() && host.ends_with(kInvalid));
}

CURL* newEasy(transfer* t, long timeoutMs) {
  CURL* e = curl_easy_init();
  if (!e) return nullptr;
  curl_easy_setopt(e, CURLOPT_URL, t->Url.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_PRIVATE, t);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->ErrorText);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, maxRedirects);
  // Straight to the host, whatever proxy the environment names.
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
  if (!extraRoots().empty()) {
    curl_easy_setopt(e, CURLOPT_CAINFO, extraRoots().c_str());
    curl_easy_setopt(e, CURLOPT_CAPATH, "/etc/ssl/certs");
  }
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
  curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, maxIdleSeconds);
  // No compression offered, and a body is never decoded.
  curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "ravo/0.1");
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
  return e;
}

httpOutcome failedAtOnce(std::string_view url, std::string_view reason) {
  httpOutcome out;
  out.Error = NewFailure(failureText(url, reason));
  return out;
}

}  // namespace

std::string quoteUrl(std::string_view url) {
  std::string out = "\"";
  for (const unsigned char ch : url) {
    if (ch == '"' || ch == '\\') {
      out.push_back('\\');
      out.push_back(char(ch));
    } else if (ch < 0x20 || ch == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", ch);
      out.append(hex);
    } else {
      out.push_back(char(ch));
    }
  }
  out.push_back('"');
  return out;
}

std::optional<Failure> checkUrl(std::string_view url) {
  CURLU* u = curl_url();
  const CURLUcode rc = curl_url_set(u, CURLUPART_URL, std::string(url).c_str(), 0);
  curl_url_cleanup(u);
  if (rc == CURLUE_OK) return std::nullopt;
  std::string text = "parse ";
  text.append(quoteUrl(url)).append(": ").append(curl_url_strerror(rc));
  return NewFailure(std::move(text));
}

httpOutcome httpGet(std::string_view url, const Deadline& deadline, Clock::time_point until) {
  clientState& c = httpClient();
  if (deadline.Released->load()) return failedAtOnce(url, "deadline released");
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  // libcurl reads a zero timeout as "none", so a spent deadline never reaches it.
  if (left <= 0) return failedAtOnce(url, "deadline exceeded");
  if (reservedInvalidHost(url)) {
    return failedAtOnce(url, "Could not resolve host: the reserved .invalid domain never resolves");
  }

  transfer t;
  t.Url = std::string(url);
  t.Origin = originOf(url);
  t.Released = deadline.Released;
  t.Easy = newEasy(&t, long(left));
  if (!t.Easy) return failedAtOnce(url, "cannot start a transfer");
  {
    std::lock_guard lock(c.Mu);
    if (c.Stopping) {
      curl_easy_cleanup(t.Easy);
      return failedAtOnce(url, "HTTP client stopped");
    }
    c.Incoming.push_back(&t);
    curl_multi_wakeup(c.Multi);
  }
  std::unique_lock lock(t.Mu);
  t.Done.wait(lock, [&] { return t.Finished; });
  return std::move(t.Outcome);
}

}  // namespace ravo::fetching_data
