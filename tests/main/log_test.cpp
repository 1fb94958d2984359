#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "ravo/main/log.h"

namespace ravo::main {
namespace {

TEST(Log, LineHasDateTimeTextAndOneLineEnd) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 3;
  t.tm_sec = 9;
  EXPECT_EQ(FormatLogLine(t, "boom"), "2026/01/05 07:03:09 boom\n");
  EXPECT_EQ(FormatLogLine(t, "boom\n"), "2026/01/05 07:03:09 boom\n");
  EXPECT_EQ(FormatLogLine(t, "Error reading font: \nFailed"),
            "2026/01/05 07:03:09 Error reading font: \nFailed\n");
  EXPECT_EQ(FormatLogLine(t, ""), "2026/01/05 07:03:09 \n");
  // A value from outside (a host setting, a display's name) can neither drive the terminal nor
  // hide in a line of its own: controls, bidirectional overrides and NUL become escapes; the
  // program's own line breaks stay.
  using namespace std::string_view_literals;
  EXPECT_EQ(
      FormatLogLine(t, "RAVO_TADEK_HOST: \"\x1b]0;title\x07\x1b[2J\xe2\x80\xae\0x\r\tb\"\nnext"sv),
      "2026/01/05 07:03:09 RAVO_TADEK_HOST: \"\\x1b]0;title\\x07\\x1b[2J\\u202e\\x00x\\x0d"
      "\\x09b\"\nnext\n");
}

TEST(Log, TheBoxBreaksLongLinesAtABlankOrAtTheLimit) {
  const std::string word(30, 'w');
  const std::string full(kBoxLineChars, 'a');
  std::string fullOfL;  // as many characters, of two bytes each
  for (size_t i = 0; i < kBoxLineChars; ++i) fullOfL += "\xc5\x82";
  const struct {
    std::string Text, Box;
  } cases[] = {
      {"short\nlines stay", "short\nlines stay"},
      {full, full},
      {full + "b", full + "\nb"},
      // Four words of 30 and their blanks: the fourth goes to the next line.
      {word + " " + word + " " + word + " " + word, word + " " + word + " " + word + " \n" + word},
      {fullOfL + "x", fullOfL + "\nx"},
      // An escaped control counts as the characters that show it.
      {std::string(98, 'a') + "\x1b", std::string(98, 'a') + "\\x\n1b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(BoxText(c.Text), c.Box);
  }
}

TEST(LogDeathTest, FatalWritesTheLineAndExitsWithStatusOne) {
  // No display to show a box on: the line is all, and nothing waits for a person.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_EXIT(Fatal("it broke"), testing::ExitedWithCode(1),
              "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} it broke\n$");
}

}  // namespace
}  // namespace ravo::main
