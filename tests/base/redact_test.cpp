// Passwords hidden in URLs and host settings, whatever a URL parser would make of the text.
#include <gtest/gtest.h>

#include "base/redact.h"

namespace base {
namespace {

TEST(RedactedUrl, HidesThePasswordOfTheUserinfoOnly) {
  const struct {
    const char* Url;
    const char* Want;
  } cases[] = {
      {"http://user:secret@host/", "http://user:***@host/"},
      {"https://user:secret@host:8443/p?q=1#f", "https://user:***@host:8443/p?q=1#f"},
      {"HTTP://user:se:cr:et@host", "HTTP://user:***@host"},
      {"http://:secret@host/", "http://:***@host/"},
      {"http://user:@host/", "http://user:***@host/"},
      // The password ends at the last @ before the path, whatever a parser makes of the rest.
      {"http://user:sec@ret@host/", "http://user:***@host/"},
      // libcurl reads one or three slashes after the scheme as two.
      {"http:/user:secret@host/", "http:/user:***@host/"},
      {"http:///user:secret@host/", "http:///user:***@host/"},
      // Texts that are no URL to libcurl still keep their passwords hidden.
      {"http://user:secret@[::1/", "http://user:***@[::1/"},
      {"user:secret@host/", "user:***@host/"},
      {"http:user:secret@host/", "http:***@host/"},
      // Host settings.
      {"alice:Pa55word@127.0.0.1:1", "alice:***@127.0.0.1:1"},
      {"alice:Pa@55@host", "alice:***@host"},
      // Nothing to hide.
      {"http://user@host/", "http://user@host/"},
      {"http://host/a:b@c", "http://host/a:b@c"},
      {"http://host/?a:b@c", "http://host/?a:b@c"},
      {"http://host/#a:b@c", "http://host/#a:b@c"},
      {"http://host:80/", "http://host:80/"},
      {"host:8080", "host:8080"},
      {"rates page", "rates page"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RedactedUrl(c.Url), c.Want) << c.Url;
}

}  // namespace
}  // namespace base
