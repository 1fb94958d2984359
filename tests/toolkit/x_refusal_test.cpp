// What the program asks an X server that did not let it in, and how it reads the answer.
#include "toolkit/x_refusal.h"

#include <gtest/gtest.h>

#include <string>

namespace toolkit {
namespace {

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
  const auto u16 = [&](size_t v) {
    r += static_cast<char>(v >> 8), r += static_cast<char>(v & 0xff);
  };
  u16(family);
  for (const std::string* f : {&address, &number, &name, &data}) u16(f->size()), r += *f;
  return r;
}

TEST(XRefusal, TheCookieIsTheFirstOfThisHostOrAnyHostForTheDisplay) {
  const std::string cookie(16, '\x5a');
  const std::string file = Record(256, "other", "1", "MIT-MAGIC-COOKIE-1", "not this") +
                           Record(256, "here", "2", "MIT-MAGIC-COOKIE-1", "nor this") +
                           Record(256, "here", "1", "XDM-AUTHORIZATION-1", "nor that") +
                           Record(256, "here", "1", "MIT-MAGIC-COOKIE-1", cookie) +
                           Record(65535, "", "", "MIT-MAGIC-COOKIE-1", "any host");
  EXPECT_EQ(CookieFor(file, "here", 1), cookie);
  EXPECT_EQ(CookieFor(file, "elsewhere", 1), "any host");
  EXPECT_EQ(CookieFor(file.substr(0, file.size() - 3), "elsewhere", 1), std::nullopt)
      << "a cut record";
  EXPECT_EQ(CookieFor("", "here", 1), std::nullopt);
}

TEST(XRefusal, TheRequestIsProtocolElevenWithThePaddedCookie) {
  EXPECT_EQ(SetupRequest(std::nullopt), std::string("l\0\x0b\0\0\0\0\0\0\0\0\0", 12));
  const std::string r = SetupRequest(std::string(16, 'c'));
  ASSERT_EQ(r.size(), 12u + 20 + 16);  // the name's 18 bytes padded to 20
  EXPECT_EQ(r.substr(6, 4), std::string("\x12\0\x10\0", 4));
  EXPECT_EQ(r.substr(12, 18), "MIT-MAGIC-COOKIE-1");
  EXPECT_EQ(r.substr(32), std::string(16, 'c'));
}

TEST(XRefusal, ARefusalGivesTheServersReasonAnAcceptanceNone) {
  const std::string reason = "Authorization required, but no authorization protocol specified\n";
  std::string failed = std::string("\0", 1) + static_cast<char>(reason.size()) +
                       std::string("\x0b\0\0\0\x11\0", 6) + reason + std::string(2, '\0');
  EXPECT_EQ(RefusalIn(failed), reason.substr(0, reason.size() - 1));
  EXPECT_EQ(RefusalIn(std::string("\x01\0\x0b\0\0\0\x40\0", 8) + std::string(256, 'x')),
            std::nullopt);
  EXPECT_EQ(RefusalIn(""), std::nullopt) << "nothing answered";
  EXPECT_EQ(RefusalIn(std::string("\0\0\x0b\0\0\0\0\0", 8)), "refused");
}

}  // namespace
}  // namespace toolkit
