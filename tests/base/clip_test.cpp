// Outside texts cut to a readable length without splitting a character.
#include <gtest/gtest.h>

#include <string>

#include "base/clip.h"

namespace base {
namespace {

TEST(Clipped, ShortTextsStayAndLongOnesEndInAnEllipsisOnACharacterBoundary) {
  const std::string ellipsis = "\xe2\x80\xa6";
  const struct {
    std::string In;
    size_t Limit;
    std::string Out;
  } cases[] = {
      {"", 4, ""},
      {"abcd", 4, "abcd"},
      {"abcde", 4, "abcd" + ellipsis},
      // "ł" is two bytes: a limit that falls inside it cuts before it.
      {"ab\xc5\x82x", 3, "ab" + ellipsis},
      {"ab\xc5\x82x", 4, "ab\xc5\x82" + ellipsis},
      // "€" is three bytes, cut after its first and after its second.
      {"a\xe2\x82\xac", 2, "a" + ellipsis},
      {"a\xe2\x82\xac", 3, "a" + ellipsis},
      // Bytes that are not UTF-8 are cut where the limit falls (at most three are stepped over).
      {std::string(8, '\x80'), 5, std::string(2, '\x80') + ellipsis},
  };
  for (const auto& c : cases) EXPECT_EQ(Clipped(c.In, c.Limit), c.Out) << c.In;
  EXPECT_EQ(Clipped(std::string(100000, 'x')).size(), kShownTextBytes + ellipsis.size());
}

}  // namespace
}  // namespace base
