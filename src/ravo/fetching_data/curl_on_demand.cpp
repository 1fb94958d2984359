// The table of libcurl functions for the window program, which loads libcurl at its first fetch
// (curl_functions.h): the first call to Curl() loads libcurl.so.4 and fills the table from it.
#include <dlfcn.h>

#include <string>

#include "ravo/fetching_data/curl_functions.h"

namespace ravo::fetching_data {
namespace {

constexpr char kLibrary[] = "libcurl.so.4";

// Why libcurl could not be loaded; written once, by the load, before anything reads it.
std::string& Missing() {
  static std::string why;
  return why;
}

// Where libcurl is missing every function fails as libcurl fails without a handle, and the two
// error texts say why it is missing.
CURLcode NoGlobalInit(long) {
  return CURLE_FAILED_INIT;
}
void NoFree(void*) {}
CURL* NoEasyInit() {
  return nullptr;
}
void NoEasyCleanup(CURL*) {}
CURLcode NoEasySetopt(CURL*, CURLoption, ...) {
  return CURLE_FAILED_INIT;
}
CURLcode NoEasyGetinfo(CURL*, CURLINFO, ...) {
  return CURLE_FAILED_INIT;
}
const char* NoEasyStrerror(CURLcode) {
  return Missing().c_str();
}
CURLM* NoMultiInit() {
  return nullptr;
}
CURLMcode NoMultiCleanup(CURLM*) {
  return CURLM_BAD_HANDLE;
}
CURLMcode NoMultiSetopt(CURLM*, CURLMoption, ...) {
  return CURLM_BAD_HANDLE;
}
CURLMcode NoMultiHandle(CURLM*, CURL*) {
  return CURLM_BAD_HANDLE;
}
CURLMcode NoMultiPerform(CURLM*, int*) {
  return CURLM_BAD_HANDLE;
}
CURLMsg* NoMultiInfoRead(CURLM*, int*) {
  return nullptr;
}
CURLMcode NoMultiTimeout(CURLM*, long*) {
  return CURLM_BAD_HANDLE;
}
CURLMcode NoMultiPoll(CURLM*, curl_waitfd*, unsigned, int, int*) {
  return CURLM_BAD_HANDLE;
}
CURLMcode NoMultiWakeup(CURLM*) {
  return CURLM_BAD_HANDLE;
}
CURLU* NoUrl() {
  return nullptr;
}
void NoUrlCleanup(CURLU*) {}
CURLUcode NoUrlSet(CURLU*, CURLUPart, const char*, unsigned) {
  return CURLUE_BAD_HANDLE;
}
CURLUcode NoUrlGet(CURLU*, CURLUPart, char**, unsigned) {
  return CURLUE_BAD_HANDLE;
}
const char* NoUrlStrerror(CURLUcode) {
  return Missing().c_str();
}

constexpr CurlFunctions kMissing = {
    .GlobalInit = NoGlobalInit,
    .Free = NoFree,
    .EasyInit = NoEasyInit,
    .EasyCleanup = NoEasyCleanup,
    .EasySetopt = NoEasySetopt,
    .EasyGetinfo = NoEasyGetinfo,
    .EasyStrerror = NoEasyStrerror,
    .MultiInit = NoMultiInit,
    .MultiCleanup = NoMultiCleanup,
    .MultiSetopt = NoMultiSetopt,
    .MultiAddHandle = NoMultiHandle,
    .MultiRemoveHandle = NoMultiHandle,
    .MultiPerform = NoMultiPerform,
    .MultiInfoRead = NoMultiInfoRead,
    .MultiTimeout = NoMultiTimeout,
    .MultiPoll = NoMultiPoll,
    .MultiWakeup = NoMultiWakeup,
    .Url = NoUrl,
    .UrlCleanup = NoUrlCleanup,
    .UrlSet = NoUrlSet,
    .UrlGet = NoUrlGet,
    .UrlStrerror = NoUrlStrerror,
};

// Sets `into` to libcurl's function `name`; notes the first one that is missing.
template <typename Function>
void Find(void* library, const char* name, Function& into) {
  into = reinterpret_cast<Function>(dlsym(library, name));
  if (into == nullptr && Missing().empty())
    Missing() = std::string("libcurl cannot be loaded: ") + kLibrary + " has no " + name;
}

CurlFunctions Load() {
  // Lazy binding, as the program's own libraries are bound; local, so that nothing else in the
  // process resolves a symbol against libcurl's libraries.
  void* library = dlopen(kLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    Missing() = std::string("libcurl cannot be loaded: ") + (why ? why : kLibrary);
    return kMissing;
  }
  CurlFunctions f{};
  Find(library, "curl_global_init", f.GlobalInit);
  Find(library, "curl_free", f.Free);
  Find(library, "curl_easy_init", f.EasyInit);
  Find(library, "curl_easy_cleanup", f.EasyCleanup);
  Find(library, "curl_easy_setopt", f.EasySetopt);
  Find(library, "curl_easy_getinfo", f.EasyGetinfo);
  Find(library, "curl_easy_strerror", f.EasyStrerror);
  Find(library, "curl_multi_init", f.MultiInit);
  Find(library, "curl_multi_cleanup", f.MultiCleanup);
  Find(library, "curl_multi_setopt", f.MultiSetopt);
  Find(library, "curl_multi_add_handle", f.MultiAddHandle);
  Find(library, "curl_multi_remove_handle", f.MultiRemoveHandle);
  Find(library, "curl_multi_perform", f.MultiPerform);
  Find(library, "curl_multi_info_read", f.MultiInfoRead);
  Find(library, "curl_multi_timeout", f.MultiTimeout);
  Find(library, "curl_multi_poll", f.MultiPoll);
  Find(library, "curl_multi_wakeup", f.MultiWakeup);
  Find(library, "curl_url", f.Url);
  Find(library, "curl_url_cleanup", f.UrlCleanup);
  Find(library, "curl_url_set", f.UrlSet);
  Find(library, "curl_url_get", f.UrlGet);
  Find(library, "curl_url_strerror", f.UrlStrerror);
  if (!Missing().empty()) {
    dlclose(library);
    return kMissing;
  }
  return f;  // libcurl stays loaded for the life of the process
}

}  // namespace

const CurlFunctions& Curl() {
  static const CurlFunctions loaded = Load();
  return loaded;
}

}  // namespace ravo::fetching_data
