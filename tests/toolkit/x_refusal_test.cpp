// What the program asks an X server that did not let it in, and how it reads the answer.
#include "toolkit/x_refusal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace toolkit {
namespace {

// Only an empty host or "unix" before the colon means a local display, so even "localhost:10"
// gives none. A screen suffix is dropped, ":3.1" giving 3, while a missing, non-numeric or
// seven-digit number gives none.
TEST(XRefusal, LocalDisplayNamesGiveTheirNumberOthersNone) {
  const struct {
    const char* Display;
    std::optional<int> Number;
  } cases[] = {
      {":0", 0},
      {":12", 12},
      {":3.1", 3},
      {"unix:7", 7},
      {"host:0", {}},
      {"localhost:10", {}},
      {"", {}},
      {":", {}},
      {":x", {}},
      {":1234567", {}},
      {"/tmp/launch:0", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalDisplayNumber(c.Display), c.Number) << c.Display;
}

// One Xauthority record: family, then four fields of a 16-bit big-endian length and bytes.
std::string Record(unsigned family, const std::string& address, const std::string& number,
                   const std::string& name, const std::string& data) {
  std::string r;
  // High byte first whatever the machine's own order: 256 becomes the bytes 01 00.
  const auto u16 = [&](size_t v) {
    r += static_cast<char>(v >> 8), r += static_cast<char>(v & 0xff);
  };
  u16(family);
  for (const std::string* f : {&address, &number, &name, &data}) u16(f->size()), r += *f;
  return r;
}

TEST(XRefusal, TheCookieIsTheFirstOfThisHostOrAnyHostForTheDisplay) {
  const std::string cookie(16, '\x5a');
  // The first three records each miss in one thing only: the host, the display number, the kind of
  // authorization. The last, of family 65535 with an empty number, fits any host and display, and
  // stands last so that the exact match before it wins.
  const std::string file = Record(256, "other", "1", "MIT-MAGIC-COOKIE-1", "not this") +
                           Record(256, "here", "2", "MIT-MAGIC-COOKIE-1", "nor this") +
                           Record(256, "here", "1", "XDM-AUTHORIZATION-1", "nor that") +
                           Record(256, "here", "1", "MIT-MAGIC-COOKIE-1", cookie) +
                           Record(65535, "", "", "MIT-MAGIC-COOKIE-1", "any host");
  EXPECT_EQ(CookieFor(file, "here", 1), cookie);
  EXPECT_EQ(CookieFor(file, "elsewhere", 1), "any host");
  // Three bytes short, the last record still announces 8 bytes of data but holds 5; it must not
  // yield a shortened cookie.
  EXPECT_EQ(CookieFor(file.substr(0, file.size() - 3), "elsewhere", 1), std::nullopt)
      << "a cut record";
  EXPECT_EQ(CookieFor("", "here", 1), std::nullopt);
}

TEST(XRefusal, TheRequestIsProtocolElevenWithThePaddedCookie) {
  // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
  EXPECT_EQ(SetupRequest(std::nullopt), std::string("l\0\x0b\0\0\0\0\0\0\0\0\0", 12));
  const std::string r = SetupRequest(std::string(16, 'c'));
  ASSERT_EQ(r.size(), 12u + 20 + 16);  // the name's 18 bytes padded to 20
  // The lengths are the unpadded ones, low byte first as the leading "l" announces: 18 for the
  // name, 16 for the cookie.
  EXPECT_EQ(r.substr(6, 4), std::string("\x12\0\x10\0", 4));
  EXPECT_EQ(r.substr(12, 18), "MIT-MAGIC-COOKIE-1");
  // 12 bytes of header and 20 of padded name put the cookie at 32; its 16 bytes need no padding.
  EXPECT_EQ(r.substr(32), std::string(16, 'c'));
}

TEST(XRefusal, ARefusalGivesTheServersReasonAnAcceptanceNone) {
  const std::string reason = "Authorization required, but no authorization protocol specified\n";
  std::string failed = std::string("\0", 1) + static_cast<char>(reason.size()) +
                       std::string("\x0b\0\0\0\x11\0", 6) + reason + std::string(2, '\0');
  // The length byte counts 64 bytes, line end included; the answer drops that line end and the
  // zeros after it.
  EXPECT_EQ(RefusalIn(failed), reason.substr(0, reason.size() - 1));
  EXPECT_EQ(RefusalIn(std::string("\x01\0\x0b\0\0\0\x40\0", 8) + std::string(256, 'x')),
            std::nullopt);
  EXPECT_EQ(RefusalIn(""), std::nullopt) << "nothing answered";
  // A refusal with an empty reason still gives a text, since nullopt would read as no refusal.
  EXPECT_EQ(RefusalIn(std::string("\0\0\x0b\0\0\0\0\0", 8)), "refused");
}

// A display that refuses everyone, on the abstract socket that XRefusal tries first, while
// XAUTHORITY names a pipe: the refusal is still told, and told without waiting for the pipe.
TEST(XRefusal, APipeAtTheAuthorityPathIsNotWaitedFor) {
  const int number = 900 + static_cast<int>(getpid() % 90);
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The name starts at the second byte of sun_path, and the zero left in the first makes the
  // socket abstract: no file appears in /tmp, and none needs removing.
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  path.copy(a.sun_path + 1, path.size());
  // An abstract name is as long as the address length says, so it counts the leading zero and the
  // path only; the whole struct's size would make trailing zeros part of the name.
  ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&a),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())),
            0);
  // Listening before XRefusal starts lets its connection queue even if the thread has not reached
  // accept yet.
  ASSERT_EQ(listen(server, 1), 0);
  std::thread refuser([server] {
    const int c = accept(server, nullptr, nullptr);
    if (c < 0) return;
    // The request is read before the answer, because closing a socket with unread data can reach
    // the peer as a reset.
    char request[256];
    (void)recv(c, request, sizeof request, 0);
    const std::string reason = "No protocol specified\n";
    std::string reply(1, '\0');  // failed, then the reason's length, 11.0, the words after
    reply += static_cast<char>(reason.size());
    reply.append("\x0b\0\0\0\x06\0", 6);
    reply += reason;
    reply.append(2, '\0');
    (void)send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
    close(c);
  });

  const std::filesystem::path pipe =
      std::filesystem::temp_directory_path() / ("x-refusal-pipe-" + std::to_string(getpid()));
  // With no writer, a plain blocking open of this pipe for reading would never return.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(setenv("XAUTHORITY", pipe.c_str(), 1), 0);
  std::string display = std::to_string(number);  // in two steps: GCC 12 warns wrongly of ":" + ...
  display.insert(0, 1, ':');
  // A thread of its own, so that the wait below can time out; a deferred call would only run
  // inside get().
  std::future<std::optional<std::string>> told =
      std::async(std::launch::async, [&] { return XRefusal(display.c_str()); });
  const bool inTime = told.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!inTime) {
    // Lets a reader stuck on the pipe go, so that the test ends.
    const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    // Opening and closing the write end gives the stuck reader an end of file; without it, get()
    // below would block forever.
    if (writer >= 0) close(writer);
  }
  // An expectation, not an assertion: returning here would skip the join, and destroying a
  // joinable thread ends the program.
  EXPECT_TRUE(inTime) << "XRefusal waited for a writer of the pipe at XAUTHORITY";
  EXPECT_EQ(told.get(), "No protocol specified");
  unsetenv("XAUTHORITY");
  std::filesystem::remove(pipe);
  // Wakes the thread if it still waits in accept because nobody connected. The descriptor is
  // closed only after the join, when the thread no longer uses it.
  shutdown(server, SHUT_RDWR);
  refuser.join();
  close(server);
}

}  // namespace
}  // namespace toolkit
