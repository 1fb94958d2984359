// One HTTP exchange on libcurl: what transfer.h describes, in these sections (search for
// "[SECTION]"):
//
//   Limits and the callbacks' checks  the bounds in time and bytes that every callback asks
//   Headers and body                  status lines, framing (Content-Length, chunks, the close)
//                                     and the body up to its cap
//   Redirects                         what a redirect may not carry to its target
//   Trusted roots                     the extra certificate authorities, read once as bytes
//   Sockets                           the pool's sockets, and each hop judged by its address
//   Progress and the TLS trace        the deadline between reads, close_notify, floods of
//                                     frames without page bytes
//   Public functions                  transfer.h's: a handle's options, its outcome, the next hop
#include "ravo/fetching_data/transfer.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "base/ascii.h"
#include "base/regular_file.h"
#include "ravo/fetching_data/curl_functions.h"

namespace ravo::fetching_data {
namespace {

// [SECTION] Limits and the callbacks' checks

// libcurl refuses to reuse a connection idle for more than this many whole seconds, that is for
// kIdleLimit or longer, the moment the pool closes it.
constexpr long kMaxReuseAgeSeconds = kIdleLimit.count() - 1;
// What a connection may bring in, counted in TLS records, without a byte of any response on it:
// a handshake and a header block take a small part of it. Frames that carry no page bytes
// (empty DATA, PRIORITY, frames of unknown types) end the exchange here instead of keeping the
// client busy until the deadline. A whole number of MiB, the unit in which the text names it.
constexpr size_t kMaxQuietBytes = size_t{4} << 20;

// A byte of a response came in: the connection that carried it, shared by HTTP/2 streams, is not
// flooding.
void HeardFrom(Transfer* t) {
  t->QuietBytes = 0;
  if (t->Connection < 0) return;
  for (Transfer* other : *t->Active)
    if (other->Connection == t->Connection) other->QuietBytes = 0;
}

// True, with the reason noted, once the transfer's deadline has passed or been released: every
// callback that libcurl makes while the transfer runs asks, so that no stream of frames or lines
// keeps it past its time.
bool PastItsTime(Transfer* t) {
  if (!t->Stop.empty()) return true;
  if (t->Released->load())
    t->Stop = "deadline released";
  else if (base::Clock::now() >= t->Until)
    t->Stop = "deadline exceeded";
  return !t->Stop.empty();
}

// [SECTION] Headers and body

bool IsFollowedRedirect(long code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Interim responses, 204 and 304 have no body, whatever length their headers name.
bool HasBody(long code) {
  return code >= 200 && code != 204 && code != 304;
}

// Takes in one Content-Length field. Its value must be a length, or a list of that same length
// ("42, 42"); every Content-Length of a response must agree. libcurl itself reads the first
// number of a field and lets the last field win, so "5, 7", "5x" or two fields that differ
// would cut or stretch the body at a guess: the length is unknowable, and the response is no
// response. Returns false, with the reason in Unframed, when that is so.
bool TakeContentLength(Transfer* t, std::string_view value) {
  constexpr std::string_view kBlank = " \t\r\n";
  for (size_t from = 0; from <= value.size();) {
    size_t to = value.find(',', from);
    if (to == std::string_view::npos) to = value.size();
    std::string_view item = value.substr(from, to - from);
    from = to + 1;
    const size_t first = item.find_first_not_of(kBlank);
    if (first == std::string_view::npos) continue;  // an empty list element
    item = item.substr(first, item.find_last_not_of(kBlank) + 1 - first);
    if (item.find_first_not_of("0123456789") != std::string_view::npos) {
      t->Unframed = "the response's Content-Length is not a number";
      return false;
    }
    const size_t digit = item.find_first_not_of('0');
    std::string length(digit == std::string_view::npos ? "0" : item.substr(digit));
    if (t->Length && *t->Length != length) {
      t->Unframed = "the response's Content-Length values differ";
      return false;
    }
    t->Length = std::move(length);
  }
  if (t->Length) return true;
  t->Unframed = "the response's Content-Length is not a number";
  return false;
}

// More than kMaxBodyBytes, for a length in digits without leading zeros.
bool LongerThanTheCap(const std::string& length) {
  const std::string cap = std::to_string(kMaxBodyBytes);
  return length.size() != cap.size() ? length.size() > cap.size() : length > cap;
}

// Tracks which response the header lines belong to, so that a failure can be told apart as
// "no response" (before the final headers) or "body cannot be read" (after them), and checks
// that the body's length can be known. Returning less than the line's size ends the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  if (PastItsTime(t)) return 0;
  HeardFrom(t);
  const std::string_view line(data, size * count);
  long code = 0;  // the current response's, known from its status line on
  Curl().EasyGetinfo(t->Easy, CURLINFO_RESPONSE_CODE, &code);
  if (base::StartsWithIgnoringAsciiCase(line, "http/")) {
    // A new response begins: a redirect was followed or an interim response ended.
    t->HeadersEnded = t->FinalHeaders = t->SawLocation = t->Chunked = t->EndsAtClose = false;
    t->Http1 = base::StartsWithIgnoringAsciiCase(line, "http/1.");
    t->Length.reset();
    t->Body.clear();
  } else if (t->HeadersEnded) {
    // A trailer after a chunked body: it frames nothing and redirects nowhere.
  } else if (base::StartsWithIgnoringAsciiCase(line, "location:")) {
    // An empty Location names no target: such a response is a final one.
    t->SawLocation = line.find_first_not_of(" \t\r\n", 9) != std::string_view::npos;
  } else if (base::StartsWithIgnoringAsciiCase(line, "content-length:")) {
    if (HasBody(code) && !TakeContentLength(t, line.substr(15))) return 0;
  } else if (base::StartsWithIgnoringAsciiCase(line, "transfer-encoding:")) {
    t->Chunked =
        t->Chunked || base::AsciiLowered(std::string(line)).find("chunked") != std::string::npos;
  } else if (line == "\r\n" || line == "\n") {
    t->HeadersEnded = true;
    t->FinalHeaders = code >= 200 && !(IsFollowedRedirect(code) && t->SawLocation);
    // Over HTTP/1.x a body with neither a length nor chunks runs to the connection's close.
    t->EndsAtClose = t->Http1 && HasBody(code) && !t->Length && !t->Chunked;
    // A page announced past the cap fails now: read on, it would fail at the cap or, with a
    // length beyond what libcurl can count, be read up to the close as if it were whole.
    if (t->FinalHeaders && HasBody(code) && t->Length && LongerThanTheCap(*t->Length)) {
      t->TooLarge = true;
      return 0;
    }
    // A page of announced length is read into memory of that size, not grown and copied as it
    // comes (it may still end short or run long: the cap is what bounds it).
    if (t->FinalHeaders && HasBody(code) && t->Length) t->Body.reserve(std::stoul(*t->Length));
  }
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  if (PastItsTime(t)) return 0;
  HeardFrom(t);
  const size_t n = size * count;
  if (n > kMaxBodyBytes - t->Body.size()) {
    t->TooLarge = true;
    return 0;  // makes libcurl end the transfer with a write error
  }
  t->Body.append(data, n);
  return n;
}

// [SECTION] Redirects

// Why the redirect to `next` may not be followed, or empty. A page read over TLS may not send the
// client on to plain HTTP, where anyone on the path could change it; a user name or password in
// the target goes only to the origin that sent it, never as an Authorization header to another.
// The address of the target is judged when its connection is made (OpenSocket, RequestGoesOut).
std::string RedirectRefusal(const Transfer& t, CURLU* next) {
  const std::string origin = OriginOf(next);
  if (t.Origin.starts_with("https|") && base::StartsWithIgnoringAsciiCase(origin, "http|"))
    return "redirect from https to http refused";
  if (origin != t.Origin && HasUserinfo(next))
    return "redirect with a user name or password to another origin refused";
  return {};
}

// [SECTION] Trusted roots

// The bytes of extra trusted roots that the caller set (SetExtraRoots: the RAVO_CA_FILE
// setting's, read and checked with the settings).
std::optional<std::string>& ExtraRootsSetting() {
  static std::optional<std::string> pem;
  return pem;
}

// The extra trusted roots that every request is handed: their bytes, or why there are none for
// https.
struct ExtraRootsBundle {
  std::optional<std::string> Pem;
  std::string Problem;  // why the roots could not be read: an https request fails with it
};

// The bundle of extra trusted roots, fixed at the first request: the bytes set, else those of
// the file that SSL_CERT_FILE names, read once, here.
// libcurl is handed these bytes, never a path: it would open a path again at each handshake,
// after the check, and a file swapped for a pipe there blocks the client thread for good.
const ExtraRootsBundle& ExtraRoots() {
  static const ExtraRootsBundle bundle = [] {
    ExtraRootsBundle b;
    if (const std::optional<std::string>& set = ExtraRootsSetting()) {
      b.Pem = *set;
      return b;
    }
    const char* v = std::getenv("SSL_CERT_FILE");
    const std::string file = v ? v : "";
    if (file.empty()) return b;
    base::Result<std::string> read = base::ReadRegularFile(file, kMaxRootsBytes);
    if (read.Ok())
      b.Pem = std::move(read.Value);
    else
      b.Problem = "SSL_CERT_FILE: \"" + file + "\" " + read.Error->Text;
    return b;
  }();
  return bundle;
}

// [SECTION] Sockets

// libcurl opens and closes the client's sockets through these, so the pool knows each one. A
// connection's socket may be closed long after the transfer that opened it has ended, so the
// close callback is handed the pool itself; the others get the transfer.
curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* t = static_cast<Transfer*>(user);
  // A redirect's target is judged by the address it resolved to, whatever the spelling of its
  // host, before anything is sent to it. libcurl tries the host's next address, if it has one.
  if (t->Requests > 1) {
    const AddressClass to = ClassOf(&address->addr).value_or(AddressClass::Public);
    t->RefusedAddress = HopRefusal(t->PreviousAddress, to);
    if (!t->RefusedAddress.empty()) return CURL_SOCKET_BAD;
  }
#if defined(_WIN32)
  // A SOCKET is a kernel handle, whose value fits the pool's int. The program starts no other
  // process, so there is no inheritance to turn off.
  const curl_socket_t fd = socket(address->family, address->socktype, address->protocol);
#else
  const curl_socket_t fd =
      socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
#endif
  if (fd != CURL_SOCKET_BAD) SocketOpened(*t->Pool, fd, t->Origin);
  return fd;
}

int CloseSocket(void* pool, curl_socket_t fd) {
  SocketClosed(*static_cast<ConnectionPool*>(pool), fd);
#if defined(_WIN32)
  return closesocket(fd);
#else
  return close(fd);
#endif
}

// Called when a request is about to go out on a new or reused connection: a reused one was not
// judged by OpenSocket for this hop.
int RequestGoesOut(void* user, char* peerIp, char* localIp, int, int localPort) {
  auto* t = static_cast<Transfer*>(user);
  t->Connection = RequestStarted(*t->Pool, localIp, localPort);
  t->Address = ClassOfIp(peerIp).value_or(AddressClass::Public);
  if (t->Address != AddressClass::Loopback) t->LeftThisMachine = true;
  if (t->Requests > 1) {
    t->Stop = HopRefusal(t->PreviousAddress, t->Address);
    if (!t->Stop.empty()) return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

// [SECTION] Progress and the TLS trace

// libcurl calls this between reads of a transfer; past the deadline it aborts the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return PastItsTime(static_cast<Transfer*>(user)) ? 1 : 0;
}

// Shuts the transfer's connection down, which ends libcurl's reading of it at once; libcurl
// closes the socket itself.
void EndConnection(Transfer* t) {
  curl_socket_t fd = CURL_SOCKET_BAD;
  if (t->Connection >= 0)
    fd = static_cast<curl_socket_t>(t->Connection);
  else
    Curl().EasyGetinfo(t->Easy, CURLINFO_ACTIVESOCKET, &fd);
  if (fd == CURL_SOCKET_BAD) return;
#if defined(_WIN32)
  shutdown(fd, SD_BOTH);
#else
  shutdown(fd, SHUT_RDWR);
#endif
}

// libcurl's trace of what it reads, of which the client looks at the TLS messages alone: a
// close_notify alert, and the header of every TLS record. libcurl reads HTTP/2 frames in a loop
// that calls no other callback while frames without page bytes keep coming; each record that it
// decrypts comes by here, so the deadline and the bound on bytes without a byte of a response
// are kept here. What libcurl sends it is passed on unchanged.
int OnTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  if (type != CURLINFO_SSL_DATA_IN) return 0;
  auto* t = static_cast<Transfer*>(user);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  // An alert is the one TLS message of two bytes: level and description, 0 for close_notify.
  if (size == 2 && bytes[1] == 0) t->CloseNotify = true;
  // A record header: type, version, and the length of what follows.
  if (size == 5) t->QuietBytes += size_t(bytes[3]) << 8 | bytes[4];
  if (!t->Stop.empty()) return 0;
  if (t->QuietBytes > kMaxQuietBytes) {
    t->Stop = "more than " + std::to_string(kMaxQuietBytes >> 20) +
              " MiB came in without any of the response";
    EndConnection(t);
  } else if (PastItsTime(t)) {
    EndConnection(t);
  }
  return 0;
}

}  // namespace

// [SECTION] Public functions

void SetExtraRoots(std::string pem) {
  ExtraRootsSetting() = std::move(pem);
}

std::string RootsRefusal(Curl_URL* parts) {
  const std::string& problem = ExtraRoots().Problem;
  if (problem.empty() || !OriginOf(parts).starts_with("https|")) return {};
  return problem;
}

void AimAt(Transfer* t, std::string url, UrlParts parts) {
  t->Url = std::move(url);
  t->Origin = OriginOf(parts.get());
  Curl().EasySetopt(t->Easy, CURLOPT_CURLU, parts.get());
  Curl().EasySetopt(t->Easy, CURLOPT_URL,
                    parts ? static_cast<const char*>(nullptr) : t->Url.c_str());
  t->Parts = std::move(parts);  // the previous request's parse goes only now that libcurl lets go
}

CURL* NewEasy(Transfer* t) {
  CURL* e = Curl().EasyInit();
  if (!e) return nullptr;
  Curl().EasySetopt(e, CURLOPT_HTTPGET, 1L);
  Curl().EasySetopt(e, CURLOPT_PRIVATE, t);
  Curl().EasySetopt(e, CURLOPT_ERRORBUFFER, t->ErrorText);
  Curl().EasySetopt(e, CURLOPT_NOSIGNAL, 1L);
  Curl().EasySetopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed by the client itself (ResponseDone), only for the five codes.
  Curl().EasySetopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Straight to the host, whatever proxy the environment names.
  Curl().EasySetopt(e, CURLOPT_PROXY, "");
  Curl().EasySetopt(e, CURLOPT_NOPROXY, "*");
  Curl().EasySetopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl().EasySetopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  Curl().EasySetopt(e, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
  if (const std::optional<std::string>& pem = ExtraRoots().Pem) {
    // The bundle lives as long as the process: libcurl need not copy it for every handle.
    curl_blob blob{const_cast<char*>(pem->data()), pem->size(), CURL_BLOB_NOCOPY};
    // A libcurl older than 7.77 takes no bytes: then it is handed no roots at all, and the
    // transfer ends at libcurl's first call back into it, rather than trusting a path.
    if (Curl().EasySetopt(e, CURLOPT_CAINFO_BLOB, &blob) != CURLE_OK)
      t->Stop =
          "this libcurl cannot be handed certificate authorities as bytes (7.77 or newer "
          "can)";
    Curl().EasySetopt(e, CURLOPT_CAPATH, "/etc/ssl/certs");
  }
  Curl().EasySetopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
  Curl().EasySetopt(e, CURLOPT_MAXAGE_CONN, kMaxReuseAgeSeconds);
  Curl().EasySetopt(e, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
  Curl().EasySetopt(e, CURLOPT_OPENSOCKETDATA, t);
  Curl().EasySetopt(e, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
  Curl().EasySetopt(e, CURLOPT_CLOSESOCKETDATA, t->Pool);
  Curl().EasySetopt(e, CURLOPT_PREREQFUNCTION, RequestGoesOut);
  Curl().EasySetopt(e, CURLOPT_PREREQDATA, t);
  // No compression offered, and a body is never decoded.
  Curl().EasySetopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  Curl().EasySetopt(e, CURLOPT_USERAGENT, "ravo/0.1");
  Curl().EasySetopt(e, CURLOPT_NOPROGRESS, 0L);
  Curl().EasySetopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  Curl().EasySetopt(e, CURLOPT_XFERINFODATA, t);
  // The trace of TLS messages (OnTrace) comes only with libcurl's verbose mode; its texts go to
  // the trace callback, never to the standard error stream.
  Curl().EasySetopt(e, CURLOPT_DEBUGFUNCTION, OnTrace);
  Curl().EasySetopt(e, CURLOPT_DEBUGDATA, t);
  Curl().EasySetopt(e, CURLOPT_VERBOSE, 1L);
  Curl().EasySetopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  Curl().EasySetopt(e, CURLOPT_HEADERDATA, t);
  Curl().EasySetopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  Curl().EasySetopt(e, CURLOPT_WRITEDATA, t);
  return e;
}

base::Result<HttpResponse> OutcomeOf(Transfer& t, CURLcode code, std::string_view reason) {
  base::Result<HttpResponse> out;
  // Once the final response's headers are in, the response has come: a failure is its body's.
  out.Value.HeadersArrived = t.FinalHeaders;
  out.Value.LeftThisMachine = t.LeftThisMachine;
  if (t.FinalHeaders) {
    long status = 0;
    Curl().EasyGetinfo(t.Easy, CURLINFO_RESPONSE_CODE, &status);
    out.Value.Status = static_cast<int>(status);
  }
  if (code == CURLE_OK && reason.empty()) {
    out.Value.Body = std::move(t.Body);
  } else {
    std::string why(reason);
    if (why.empty()) why = t.Stop;
    if (why.empty()) why = t.RefusedAddress;
    if (why.empty()) why = t.Unframed;
    if (why.empty() && t.TooLarge) {
      static_assert(kMaxBodyBytes % (size_t{1} << 20) == 0, "the text names whole MiB");
      why = "response body larger than " + std::to_string(kMaxBodyBytes >> 20) + " MiB";
    }
    // libcurl keeps a header line, and a header block, in a buffer of bounded size, and reports
    // one past it as memory running out.
    if (why.empty() && code == CURLE_OUT_OF_MEMORY && !t.HeadersEnded)
      why = "the response's header is too large";
    if (why.empty()) why = t.ErrorText[0] ? t.ErrorText : Curl().EasyStrerror(code);
    out.Error = base::NewFailure(base::FailureKind::Fetch, FailureText(t.Url, why));
  }
  return out;
}

// A response has been read to its end. Responses with one of the five redirect codes and a
// Location are followed, as a new GET to the target; every other response is the final one.
// One whose header block the server cut short by closing the connection is no response at all,
// although libcurl ends such a transfer without an error.
NextStep AfterResponse(Transfer& t) {
  const auto end = [](CURLcode code, std::string reason = {}) {
    NextStep step;
    step.Code = code;
    step.Reason = std::move(reason);
    return step;
  };
  if (!t.HeadersEnded)
    return end(CURLE_WEIRD_SERVER_REPLY,
               "connection closed before the end of the response headers");
  long code = 0;
  char* target = nullptr;
  Curl().EasyGetinfo(t.Easy, CURLINFO_RESPONSE_CODE, &code);
  Curl().EasyGetinfo(t.Easy, CURLINFO_REDIRECT_URL, &target);
  if (!IsFollowedRedirect(code) || !t.SawLocation) {
    // libcurl ends both of these as if the response were whole. Neither one obtained it.
    const char* cut = nullptr;
    if (t.StreamReset)
      cut = "the stream was reset before the end of the response";
    else if (t.EndsAtClose && t.Origin.starts_with("https|") && !t.CloseNotify)
      cut = "the connection was closed without TLS close_notify before the end of the response";
    if (cut == nullptr) return end(CURLE_OK);
    t.FinalHeaders = false;
    return end(CURLE_RECV_ERROR, cut);
  }
  if (!target) return end(CURLE_OK, "the redirect's Location is not a URL");
  if (t.Requests == kMaxRequests)
    return end(CURLE_TOO_MANY_REDIRECTS,
               "stopped after " + std::to_string(kMaxRequests) + " redirects");
  std::string next = target;  // libcurl's text belongs to the handle, which is reset for the hop
  UrlParts parts = PartsOf(next);
  if (ReservedInvalidHost(parts.get())) {
    t.Url = std::move(next);
    return end(CURLE_COULDNT_RESOLVE_HOST, std::string(kReservedRefusal));
  }
  if (std::string refusal = RootsRefusal(parts.get()); !refusal.empty()) {
    t.Url = std::move(next);
    return end(CURLE_SSL_CACERT_BADFILE, std::move(refusal));
  }
  if (std::string refusal = RedirectRefusal(t, parts.get()); !refusal.empty()) {
    t.Url = std::move(next);
    return end(CURLE_LOGIN_DENIED, std::move(refusal));
  }
  NextStep follow;
  follow.Follow = true;
  follow.Url = std::move(next);
  follow.Parts = std::move(parts);
  return follow;
}

void StartNextHop(Transfer& t, std::string url, UrlParts parts) {
  ++t.Requests;
  t.PreviousAddress = t.Address;
  t.Address = AddressClass::Public;
  AimAt(&t, std::move(url), std::move(parts));
  t.Body.clear();
  t.HeadersEnded = t.FinalHeaders = t.SawLocation = t.Chunked = t.EndsAtClose = false;
  t.CloseNotify = t.StreamReset = false;
  t.RefusedAddress.clear();
  t.Length.reset();
  t.ErrorText[0] = '\0';
}

}  // namespace ravo::fetching_data
