// Why an X server did not let the program in. SDL says only that no video device answered; the
// X server itself says why in its answer to the connection's first request, which this asks
// again, with the cookie that Xlib would send.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

// A local display name (":N", ":N.S", "unix:N"): N. None for another host's display.
std::optional<int> LocalDisplayNumber(std::string_view display);

// The MIT-MAGIC-COOKIE-1 cookie for local display `number` in the contents of an Xauthority
// file (records of family, address, display number, name and data): the first record for this
// host (`hostname`) or for any host. None when there is none.
std::optional<std::string> CookieFor(std::string_view xauthority, std::string_view hostname,
                                     int number);

// The connection setup request (little-endian, protocol 11.0) with that cookie, or with none.
std::string SetupRequest(const std::optional<std::string>& cookie);

// The reason in a setup reply: the server's text when it refused (or asked to authenticate
// further), none when it accepted or the reply is no reply.
std::optional<std::string> RefusalIn(std::string_view reply);

// Connects to the local display that DISPLAY names, sends SetupRequest with the cookie of
// XAUTHORITY (else ~/.Xauthority) and returns the reason of a refusal. None when nothing answers
// there within a second, the server accepted, or the display is not local.
std::optional<std::string> XRefusal(const char* display);

}  // namespace toolkit
