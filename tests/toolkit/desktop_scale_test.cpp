/*
 * Picks one display scale from three sources handed in as plain values, so no display is needed.
 * The Xft.dpi resource goes first, then the GDK scale text, then the display's own dpi. An entry
 * that is malformed or out of range counts as absent and the next source is asked, with 1 as the
 * last resort. A dpi is divided by 96, so 144 gives 1.5.
 */
#include "toolkit/desktop_scale.h"

#include <gtest/gtest.h>

#include <optional>

namespace toolkit {
namespace {

TEST(DesktopScale, XftDpiThenGdkScaleThenTheDisplaysDpiThenOne) {
  struct Case {
    const char* Resources;
    const char* Gdk;
    std::optional<float> Dpi;
    float Want;
  };
  const Case cases[] = {
      {"Xft.dpi:\t144\n", "3", 192, 1.5f},
      {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", nullptr, {}, 2},
      {"Xft.dpi: 120.5 \n", nullptr, {}, 120.5f / 96},
      {"Xft.dpi:\t96\nXft.dpi:\t144\n", nullptr, {}, 1.5f},  // the later entry counts
      {"Xft.dpi:\t144", nullptr, {}, 1.5f},                  // no final line end
      {"", "2", 144, 2},
      {"Xft.dpi:\t0\n", "2", {}, 2},
      {"Xft.dpi:\t-144\n", "2", {}, 2},
      {"Xft.dpi:\t10000\n", "2", {}, 2},
      {"Xft.dpi:\t144dpi\n", "2", {}, 2},
      {"Xft.dpi:\t\n", "2", {}, 2},
      {"Xft.dpi:\tnan\n", "2", {}, 2},
      {"Xft.dpi:\tinf\n", "2", {}, 2},
      {"*dpi:\t144\nXft.dpix:\t144\nmyXft.dpi:\t144\n", "2", {}, 2},  // other names
      {"", "0", 144, 1.5f},
      {"", "-2", 144, 1.5f},
      {"", "1.5", 144, 1.5f},
      {"", "9", 144, 1.5f},
      {"", "two", 144, 1.5f},
      {"", "", 144, 1.5f},
      {"", nullptr, 0, 1},
      {"", nullptr, -96, 1},
      {"", nullptr, 96000, 1},
      {"", nullptr, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Resources << " | " << (c.Gdk ? c.Gdk : "(unset)")
                                      << " | " << c.Dpi.value_or(-1));
    EXPECT_FLOAT_EQ(DesktopScale({c.Resources, c.Gdk, c.Dpi}), c.Want);
  }
}

// Both limits are themselves accepted: 48 / 96 = 0.5 and 768 / 96 = 8. One dpi beyond either gives
// no value.
TEST(DesktopScale, SensibleScalesLieBetweenHalfAndEight) {
  EXPECT_FALSE(ScaleOfDpi(47));
  EXPECT_EQ(ScaleOfDpi(48), 0.5f);
  EXPECT_EQ(ScaleOfDpi(768), 8.0f);
  EXPECT_FALSE(ScaleOfDpi(769));
  EXPECT_EQ(GdkScale("8"), 8.0f);
  EXPECT_EQ(GdkScale("1"), 1.0f);
}

}  // namespace
}  // namespace toolkit
