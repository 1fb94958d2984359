// The libcurl functions that the HTTP client calls, as a table of pointers: every call site
// reads `Curl().EasySetopt(...)`, so it says that it goes through the table, and which table a
// program gets is chosen when it is linked:
// - curl_linked.cpp: a program that links libcurl; the table points at libcurl's functions.
// - curl_on_demand.cpp: the window program, which loads libcurl at its first fetch (it brings
//   TLS, HTTP/2, Kerberos, LDAP and SSH libraries that the window needs none of until then).
//   The first call to Curl() loads it; where it cannot be loaded, the table points at functions
//   that fail as libcurl fails without a handle, and whose error texts say why it could not be
//   loaded, so a fetch fails with that reason and never crashes.
#pragma once

#include <curl/curl.h>

namespace ravo::fetching_data {

struct CurlFunctions {
  decltype(&curl_global_init) GlobalInit;
  decltype(&curl_free) Free;
  decltype(&curl_easy_init) EasyInit;
  decltype(&curl_easy_cleanup) EasyCleanup;
  decltype(&curl_easy_setopt) EasySetopt;
  decltype(&curl_easy_getinfo) EasyGetinfo;
  decltype(&curl_easy_strerror) EasyStrerror;
  decltype(&curl_multi_init) MultiInit;
  decltype(&curl_multi_cleanup) MultiCleanup;
  decltype(&curl_multi_setopt) MultiSetopt;
  decltype(&curl_multi_add_handle) MultiAddHandle;
  decltype(&curl_multi_remove_handle) MultiRemoveHandle;
  decltype(&curl_multi_perform) MultiPerform;
  decltype(&curl_multi_info_read) MultiInfoRead;
  decltype(&curl_multi_timeout) MultiTimeout;
  decltype(&curl_multi_poll) MultiPoll;
  decltype(&curl_multi_wakeup) MultiWakeup;
  decltype(&curl_url) Url;
  decltype(&curl_url_cleanup) UrlCleanup;
  decltype(&curl_url_set) UrlSet;
  decltype(&curl_url_get) UrlGet;
  decltype(&curl_url_strerror) UrlStrerror;
};

// The program's table; safe to call from any thread, the first call included.
const CurlFunctions& Curl();

}  // namespace ravo::fetching_data
