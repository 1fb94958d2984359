/*
 * Learns why a local X server turns a client away by making the connection setup exchange by hand
 * over a Unix socket. XRefusal drives it: LocalDisplayNumber gives the number for the socket path,
 * CookieFor picks the credentials out of the authority data, SetupRequest encodes them and
 * RefusalIn reads the answer. Those four work on bytes alone and do no I/O. On platforms other
 * than Linux XRefusal yields nothing.
 */
#include "toolkit/x_refusal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/regular_file.h"

#if defined(__linux__)
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace toolkit {
namespace {

constexpr std::string_view kCookieName = "MIT-MAGIC-COOKIE-1";
constexpr int kFamilyLocal = 256, kFamilyWild = 65535;

// The count of fill bytes, not the padded length: 18 gives 2 and 16 gives 0, where the outer
// remainder turns 4 into 0.
int Padded(size_t n) {
  return static_cast<int>((4 - n % 4) % 4);
}

}  // namespace

std::optional<int> LocalDisplayNumber(std::string_view display) {
  // Four of the five characters go, so that the colon stays for the next test: "unix:0" becomes
  // ":0".
  if (display.starts_with("unix:")) display.remove_prefix(4);
  if (!display.starts_with(':')) return std::nullopt;
  display.remove_prefix(1);
  const size_t dot = display.find('.');
  const std::string_view digits = display.substr(0, dot);
  // Six digits keep n at 999999 or less, so the int below cannot overflow.
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::optional<std::string> CookieFor(std::string_view xauthority, std::string_view hostname,
                                     int number) {
  // Each field is a 16-bit big-endian length and that many bytes, after a 16-bit family.
  size_t at = 0;
  const auto u16 = [&](unsigned& out) {
    if (at + 2 > xauthority.size()) return false;
    out = static_cast<unsigned>(static_cast<unsigned char>(xauthority[at])) << 8 |
          static_cast<unsigned char>(xauthority[at + 1]);
    at += 2;
    return true;
  };
  const auto field = [&](std::string_view& out) {
    unsigned n = 0;
    // A failure may leave `at` past the length bytes; the caller stops at the first false and does
    // not read on from there.
    if (!u16(n) || at + n > xauthority.size()) return false;
    out = xauthority.substr(at, n);
    at += n;
    return true;
  };
  const std::string wanted = std::to_string(number);
  for (;;) {
    unsigned family = 0;
    std::string_view address, display, name, data;
    // The end of the data and a record cut short both finish the search here. The short-circuit
    // keeps the fields in their order in the file.
    if (!u16(family) || !field(address) || !field(display) || !field(name) || !field(data))
      return std::nullopt;
    const bool here = family == kFamilyWild || (family == kFamilyLocal && address == hostname);
    // An empty display field matches any number.
    if (here && (display.empty() || display == wanted) && name == kCookieName)
      return std::string(data);
  }
}

// With no cookie the request is the bare 12-byte head; an 18-byte name and a 16-byte cookie make
// it 12 + 20 + 16 = 48.
std::string SetupRequest(const std::optional<std::string>& cookie) {
  const std::string_view name = cookie ? kCookieName : std::string_view{};
  const std::string_view data = cookie ? std::string_view(*cookie) : std::string_view{};
  std::string r;
  const auto u16 = [&](size_t v) {
    r += static_cast<char>(v & 0xff);
    r += static_cast<char>((v >> 8) & 0xff);
  };
  r += 'l';  // little-endian
  r += '\0';
  u16(11), u16(0);
  u16(name.size()), u16(data.size());
  u16(0);
  r.append(name).append(static_cast<size_t>(Padded(name.size())), '\0');
  r.append(data).append(static_cast<size_t>(Padded(data.size())), '\0');
  return r;
}

std::optional<std::string> RefusalIn(std::string_view reply) {
  // status (0 failed, 1 success, 2 authenticate), the reason's length (failed only), then 16-bit
  // protocol versions and the length of the rest in 4-byte units; the reason follows.
  if (reply.size() < 8 || reply[0] == 1) return std::nullopt;
  // The length byte is read as unsigned, so a reason over 127 bytes keeps its size; substr cuts it
  // to what arrived.
  const size_t length = reply[0] == 0 ? static_cast<unsigned char>(reply[1]) : reply.size() - 8;
  std::string reason(reply.substr(8, length));
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\0')) reason.pop_back();
  if (reason.empty()) reason = reply[0] == 0 ? "refused" : "asks for further authentication";
  return reason;
}

std::optional<std::string> XRefusal(const char* display) {
#if defined(__linux__)
  const std::optional<int> number = display ? LocalDisplayNumber(display) : std::nullopt;
  if (!number) return std::nullopt;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  // The abstract socket first, as Xlib tries it, then the file.
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(*number);
  bool connected = false;
  for (const bool abstract : {true, false}) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof a.sun_path) break;
    path.copy(a.sun_path + offset, path.size());
    // An abstract name starts with a zero byte and has its end set by this size alone, while a
    // file path counts its closing zero. For display 0 both add 18 to the offset: 1 + 17 and 17 +
    // 1.
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             path.size() + (abstract ? 0 : 1));
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), size) == 0) {
      connected = true;
      break;
    }
  }
  std::optional<std::string> reason;
  if (connected) {
    std::string cookie;
    const char* file = std::getenv("XAUTHORITY");
    const char* home = std::getenv("HOME");
    std::string authority = file && *file ? file : (home ? std::string(home) + "/.Xauthority" : "");
    // Read as the settings' files are: a pipe put at the path is refused, not waited for. A
    // file that cannot be read gives no cookie, which the server's reason then tells.
    const std::string contents =
        authority.empty() ? std::string() : base::ReadRegularFile(authority, 1 << 20).Value;
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string request = SetupRequest(CookieFor(contents, host, *number));
    std::string reply;
    // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE that would end the
    // program.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
      // The reply: its 8-byte head, then the reason; a second at most.
      char buffer[512];
      pollfd p{fd, POLLIN, 0};
      while (reply.size() < sizeof buffer && poll(&p, 1, 1000) > 0) {
        const ssize_t n = recv(fd, buffer, sizeof buffer - reply.size(), 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<size_t>(n));
        // In a refusal byte 1 is the reason's length: with 20 there, 28 bytes are enough to stop
        // waiting.
        if (reply.size() >= 8 && reply[0] != 1 &&
            reply.size() >= 8 + static_cast<size_t>(static_cast<unsigned char>(reply[1])))
          break;
        if (reply.size() >= 8 && reply[0] == 1) break;
      }
    }
    reason = RefusalIn(reply);
  }
  close(fd);
  return reason;
#else
  (void)display;
  return std::nullopt;
#endif
}

}  // namespace toolkit
