// The table of libcurl functions for a program that links libcurl (curl_functions.h).
#include "ravo/fetching_data/curl_functions.h"

namespace ravo::fetching_data {

// The table is a compile-time constant with static storage, so the reference stays valid for the
// whole program and the first call has nothing to load or lock.
const CurlFunctions& Curl() {
  // Initializers must follow the field order of CurlFunctions, and a field left out would be a
  // null pointer. Names without parentheses give the functions themselves, even where curl.h also
  // defines function-like macros of the same name.
  static constexpr CurlFunctions kLinked = {
      .GlobalInit = curl_global_init,
      .Free = curl_free,
      .EasyInit = curl_easy_init,
      .EasyCleanup = curl_easy_cleanup,
      .EasySetopt = curl_easy_setopt,
      .EasyGetinfo = curl_easy_getinfo,
      .EasyStrerror = curl_easy_strerror,
      .MultiInit = curl_multi_init,
      .MultiCleanup = curl_multi_cleanup,
      .MultiSetopt = curl_multi_setopt,
      .MultiAddHandle = curl_multi_add_handle,
      .MultiRemoveHandle = curl_multi_remove_handle,
      .MultiPerform = curl_multi_perform,
      .MultiInfoRead = curl_multi_info_read,
      .MultiTimeout = curl_multi_timeout,
      .MultiPoll = curl_multi_poll,
      .MultiWakeup = curl_multi_wakeup,
      .Url = curl_url,
      .UrlCleanup = curl_url_cleanup,
      .UrlSet = curl_url_set,
      .UrlGet = curl_url_get,
      .UrlStrerror = curl_url_strerror,
  };
  return kLinked;
}

}  // namespace ravo::fetching_data
