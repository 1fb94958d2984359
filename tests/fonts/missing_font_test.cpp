// A store that lacks the second face: loading the collection is fatal and names the file.
#include <gtest/gtest.h>

#include "ravo/main/fonts.h"

namespace {

TEST(MissingFont, IsFatalWithTheStoresText) {
  EXPECT_EXIT(ravo::main::loadFontCollection(), ::testing::ExitedWithCode(1),
              "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Error reading font: \n"
              "Failed to read font file at path: 'fonts/RubikScribble-Regular.ttf': "
              "no such file in the embedded font store\n$");
}

}  // namespace
