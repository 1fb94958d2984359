// What ravo-rates writes of outside texts: controls as visible escapes, everything else as it is.
#include <gtest/gtest.h>

#include <string>

#include "base/terminal_text.h"

namespace base {
namespace {

TEST(TerminalText, ControlsAndBrokenBytesBecomeEscapes) {
  const struct {
    std::string In, Out;
  } cases[] = {
      {"4.2600", "4.2600"},
      {"z\xc5\x82oty \xe2\x82\xac \xc2\xa0 \\x1b", "z\xc5\x82oty \xe2\x82\xac \xc2\xa0 \\x1b"},
      {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J"},
      {std::string("a\0b\tc\nd\re\x7f", 10), "a\\x00b\\x09c\\x0ad\\x0de\\x7f"},
      // C1 controls as UTF-8 characters: the first, CSI, NEL and the last.
      {"\xc2\x80\xc2\x9b\xc2\x85\xc2\x9f", "\\u0080\\u009b\\u0085\\u009f"},
      // The bidirectional embeddings, overrides and isolates; the marks and U+2065 stay.
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae",
       "\\u202a\\u202b\\u202c\\u202d\\u202e"},
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069"},
      {"\xe2\x80\x8f\xe2\x81\xa5\xe2\x80\xa9", "\xe2\x80\x8f\xe2\x81\xa5\xe2\x80\xa9"},
      // Bytes that are not UTF-8, one escape each, and what follows them read afresh.
      {"4,25\xff", "4,25\\xff"},
      {"\x80x", "\\x80x"},
      {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong '/'
      {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},           // overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xe2\x80", "\\xe2\\x80"},                    // cut short at the end
      {"\xe2\x80"
       "a\xc5",
       "\\xe2\\x80a\\xc5"},                      // cut short by a letter
      {"\xf0\x9f\x92\xb6", "\xf0\x9f\x92\xb6"},  // four bytes, kept
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalText(c.In), c.Out) << c.In;
}

TEST(TerminalText, JsonKeepsItsTextButNotItsControls) {
  EXPECT_EQ(JsonWithoutControls("{\"a\": \"z\xc5\x82\x7f\xc2\x9b\xe2\x80\xae\xe2\x81\xa9\\\\\"}"),
            "{\"a\": \"z\xc5\x82\\u007f\\u009b\\u202e\\u2069\\\\\"}");
  EXPECT_EQ(JsonWithoutControls("[\"\\u001b\", \"\xef\xbf\xbd\"]"),
            "[\"\\u001b\", \"\xef\xbf\xbd\"]");
}

}  // namespace
}  // namespace base
