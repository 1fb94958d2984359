// libcurl, loaded when the HTTP client first calls it instead of when the program starts.
//
// libcurl brings TLS, HTTP/2, Kerberos, LDAP and SSH libraries with it: loading them takes a
// large share of the window program's start and memory, and the window needs none of it until
// the first fetch. The window program links these definitions of the libcurl functions that the
// client calls, in place of libcurl itself; the first call loads libcurl.so.4 and each call then
// forwards to libcurl's own function. They are compiled against <curl/curl.h>, so each has
// exactly libcurl's signature. A libcurl function that the client starts to use needs its
// forwarder here; the program does not link without it.
//
// When libcurl cannot be loaded, every function fails as libcurl fails without a handle, and the
// error texts (curl_easy_strerror, curl_url_strerror) say why the library could not be loaded,
// so a fetch fails with that reason and never crashes.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <string>

namespace {

constexpr char kLibrary[] = "libcurl.so.4";

// libcurl's own functions, all found or none.
struct Curl {
  void* Library = nullptr;
  std::string Missing;  // why libcurl could not be loaded; empty once it is
  decltype(&curl_global_init) GlobalInit = nullptr;
  decltype(&curl_free) Free = nullptr;
  decltype(&curl_easy_init) EasyInit = nullptr;
  decltype(&curl_easy_cleanup) EasyCleanup = nullptr;
  decltype(&curl_easy_setopt) EasySetopt = nullptr;
  decltype(&curl_easy_getinfo) EasyGetinfo = nullptr;
  decltype(&curl_easy_strerror) EasyStrerror = nullptr;
  decltype(&curl_multi_init) MultiInit = nullptr;
  decltype(&curl_multi_cleanup) MultiCleanup = nullptr;
  decltype(&curl_multi_setopt) MultiSetopt = nullptr;
  decltype(&curl_multi_add_handle) MultiAddHandle = nullptr;
  decltype(&curl_multi_remove_handle) MultiRemoveHandle = nullptr;
  decltype(&curl_multi_perform) MultiPerform = nullptr;
  decltype(&curl_multi_info_read) MultiInfoRead = nullptr;
  decltype(&curl_multi_timeout) MultiTimeout = nullptr;
  decltype(&curl_multi_poll) MultiPoll = nullptr;
  decltype(&curl_multi_wakeup) MultiWakeup = nullptr;
  decltype(&curl_url) Url = nullptr;
  decltype(&curl_url_cleanup) UrlCleanup = nullptr;
  decltype(&curl_url_set) UrlSet = nullptr;
  decltype(&curl_url_get) UrlGet = nullptr;
  decltype(&curl_url_strerror) UrlStrerror = nullptr;
};

// Sets `into` to libcurl's function `name`; notes the first one missing.
template <typename Function>
void Find(void* library, const char* name, Function& into, std::string& missing) {
  into = reinterpret_cast<Function>(dlsym(library, name));
  if (into == nullptr && missing.empty())
    missing = std::string("libcurl cannot be loaded: ") + kLibrary + " has no " + name;
}

Curl Load() {
  Curl c;
  // Lazy binding, as the program's own libraries are bound; local, so that nothing else in the
  // process resolves a symbol against libcurl's libraries.
  void* library = dlopen(kLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    c.Missing = std::string("libcurl cannot be loaded: ") + (why ? why : kLibrary);
    return c;
  }
  std::string& m = c.Missing;
  Find(library, "curl_global_init", c.GlobalInit, m);
  Find(library, "curl_free", c.Free, m);
  Find(library, "curl_easy_init", c.EasyInit, m);
  Find(library, "curl_easy_cleanup", c.EasyCleanup, m);
  Find(library, "curl_easy_setopt", c.EasySetopt, m);
  Find(library, "curl_easy_getinfo", c.EasyGetinfo, m);
  Find(library, "curl_easy_strerror", c.EasyStrerror, m);
  Find(library, "curl_multi_init", c.MultiInit, m);
  Find(library, "curl_multi_cleanup", c.MultiCleanup, m);
  Find(library, "curl_multi_setopt", c.MultiSetopt, m);
  Find(library, "curl_multi_add_handle", c.MultiAddHandle, m);
  Find(library, "curl_multi_remove_handle", c.MultiRemoveHandle, m);
  Find(library, "curl_multi_perform", c.MultiPerform, m);
  Find(library, "curl_multi_info_read", c.MultiInfoRead, m);
  Find(library, "curl_multi_timeout", c.MultiTimeout, m);
  Find(library, "curl_multi_poll", c.MultiPoll, m);
  Find(library, "curl_multi_wakeup", c.MultiWakeup, m);
  Find(library, "curl_url", c.Url, m);
  Find(library, "curl_url_cleanup", c.UrlCleanup, m);
  Find(library, "curl_url_set", c.UrlSet, m);
  Find(library, "curl_url_get", c.UrlGet, m);
  Find(library, "curl_url_strerror", c.UrlStrerror, m);
  if (!c.Missing.empty()) {
    dlclose(library);
    return Curl{.Missing = std::move(c.Missing)};
  }
  c.Library = library;
  return c;
}

// Loaded on the first call, from whichever thread makes it; never unloaded.
const Curl& Loaded() {
  static const Curl curl = Load();
  return curl;
}

// The one argument after the option, read by the option's type range and passed on as read.
template <typename Handle, typename Option, typename Code>
Code SetOption(Code (*set)(Handle*, Option, ...), Handle* handle, Option option, va_list args) {
  const long kind = long(option) / 10000 * 10000;
  if (kind == CURLOPTTYPE_LONG) return set(handle, option, va_arg(args, long));
  if (kind == CURLOPTTYPE_OBJECTPOINT || kind == CURLOPTTYPE_BLOB)
    return set(handle, option, va_arg(args, void*));
  if (kind == CURLOPTTYPE_FUNCTIONPOINT) return set(handle, option, va_arg(args, void (*)()));
  return set(handle, option, va_arg(args, curl_off_t));
}

}  // namespace

// libcurl's variadic functions name an enum as their last fixed parameter, which va_start reads
// as the int that a caller passes for it, as libcurl itself does; clang warns about that.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags) {
  const Curl& c = Loaded();
  return c.Library ? c.GlobalInit(flags) : CURLE_FAILED_INIT;
}

void curl_free(void* p) {
  if (const Curl& c = Loaded(); c.Library) c.Free(p);
}

CURL* curl_easy_init(void) {
  const Curl& c = Loaded();
  return c.Library ? c.EasyInit() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
  if (const Curl& c = Loaded(); c.Library) c.EasyCleanup(curl);
}

CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  const Curl& c = Loaded();
  if (!c.Library) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  const CURLcode code = SetOption(c.EasySetopt, curl, option, args);
  va_end(args);
  return code;
}

// Every CURLINFO_ value takes a pointer to where the answer goes.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  const Curl& c = Loaded();
  if (!c.Library) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  void* answer = va_arg(args, void*);
  va_end(args);
  return c.EasyGetinfo(curl, info, answer);
}

const char* curl_easy_strerror(CURLcode code) {
  const Curl& c = Loaded();
  return c.Library ? c.EasyStrerror(code) : c.Missing.c_str();
}

CURLM* curl_multi_init(void) {
  const Curl& c = Loaded();
  return c.Library ? c.MultiInit() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  const Curl& c = Loaded();
  return c.Library ? c.MultiCleanup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
  const Curl& c = Loaded();
  if (!c.Library) return CURLM_BAD_HANDLE;
  va_list args;
  va_start(args, option);
  const CURLMcode code = SetOption(c.MultiSetopt, multi, option, args);
  va_end(args);
  return code;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
  const Curl& c = Loaded();
  return c.Library ? c.MultiAddHandle(multi, curl) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
  const Curl& c = Loaded();
  return c.Library ? c.MultiRemoveHandle(multi, curl) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  const Curl& c = Loaded();
  return c.Library ? c.MultiPerform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  const Curl& c = Loaded();
  return c.Library ? c.MultiInfoRead(multi, left) : nullptr;
}

CURLMcode curl_multi_timeout(CURLM* multi, long* milliseconds) {
  const Curl& c = Loaded();
  return c.Library ? c.MultiTimeout(multi, milliseconds) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int count,
                          int milliseconds, int* ready) {
  const Curl& c = Loaded();
  return c.Library ? c.MultiPoll(multi, extra, count, milliseconds, ready) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
  const Curl& c = Loaded();
  return c.Library ? c.MultiWakeup(multi) : CURLM_BAD_HANDLE;
}

CURLU* curl_url(void) {
  const Curl& c = Loaded();
  return c.Library ? c.Url() : nullptr;
}

void curl_url_cleanup(CURLU* url) {
  if (const Curl& c = Loaded(); c.Library) c.UrlCleanup(url);
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* content, unsigned int flags) {
  const Curl& c = Loaded();
  return c.Library ? c.UrlSet(url, part, content, flags) : CURLUE_BAD_HANDLE;
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** content, unsigned int flags) {
  const Curl& c = Loaded();
  return c.Library ? c.UrlGet(url, part, content, flags) : CURLUE_BAD_HANDLE;
}

const char* curl_url_strerror(CURLUcode code) {
  const Curl& c = Loaded();
  return c.Library ? c.UrlStrerror(code) : c.Missing.c_str();
}

}  // extern "C"
