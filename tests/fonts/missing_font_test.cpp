// A store that lacks the second face: the collection fails with the store's text behind
// "Error reading font: ", which starts on a line of its own (bad_store_test runs the program).
#include <gtest/gtest.h>

#include "ravo/main/fonts.h"

namespace {

TEST(MissingFont, CollectionFailsWithTheStoresText) {
  const auto r = ravo::main::loadFontCollection();
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.Error->Text,
            "Error reading font: \nFailed to read font file at path: "
            "'fonts/RubikScribble-Regular.ttf': no such file in the embedded font store");
}

}  // namespace
