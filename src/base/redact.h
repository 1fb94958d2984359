// Passwords kept out of every text that shows a URL or a host setting: a failure line, a
// terminal, the window, a JSON field.
#pragma once

#include <string>
#include <string_view>

namespace base {

// `url` with the password of its userinfo replaced by "***" ("http://user:***@host/"); a text
// with no password comes back unchanged. Works on any text, also one that does not parse as a
// URL, and on a host setting ("alice:***@host:port"): the authority follows "scheme:" and the
// slashes after it (a parser takes one to three), and a text without them is read from its
// start as if it were one. The userinfo runs to the last '@' of the authority, since a password
// may hold an unencoded '@'.
std::string RedactedUrl(std::string_view url);

}  // namespace base
