// Clicks that arrive faster than frames: a frame acts on at most one click per button, and what
// it leaves unused never reaches a later frame. The office buttons are the case that matters:
// the frame that acts on an office click replaces them with loading bars, so their layout never
// consumes the rest of that frame's clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "ravo/main/frame.h"
#include "support/screen.h"

namespace {

using ravo::utilities::AppState;
using toolkit::InputEvent;
using K = toolkit::InputEvent::Kind;

using Program = ravo::testing::HeadlessProgram;

InputEvent Pointer(K k, toolkit::PointF p) {
  return InputEvent{k, p, toolkit::Key::Other, base::Clock::now()};
}
InputEvent KeyUp(toolkit::Key key) {
  return InputEvent{K::KeyRelease, {}, key, base::Clock::now()};
}

TEST(StrayClicks, ASecondOfficeClickInTheSameFrameNeitherUnselectsNorStartsAnything) {
  struct Case {
    const char* Name;
    bool FocusFirst;  // press on the button and release elsewhere: focus without a click
    std::vector<toolkit::Key> Keys;
    int PointerClicks;
  };
  const Case cases[] = {
      {"double click", false, {}, 2},
      {"two Space releases", true, {toolkit::Key::Space, toolkit::Key::Space}, 0},
      {"Return then Space", true, {toolkit::Key::Return, toolkit::Key::Space}, 0},
      {"a click and a Return", false, {toolkit::Key::Return}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Program p;
    const auto area = ravo::testing::Area(p.Ops, p.State.TadekButton);
    ASSERT_TRUE(area);
    const toolkit::PointF on{(area->X0 + area->X1) / 2.0f, (area->Y0 + area->Y1) / 2.0f};
    if (c.FocusFirst) {
      p.Frame({Pointer(K::PointerPress, on), Pointer(K::PointerRelease, {1, 999})});
      ASSERT_TRUE(p.State.TadekButton.Focused);
      ASSERT_EQ(p.State.SelectedCantor, "");
    }
    std::vector<InputEvent> burst;
    for (int i = 0; i < c.PointerClicks; ++i) {
      burst.push_back(Pointer(K::PointerPress, on));
      burst.push_back(Pointer(K::PointerRelease, on));
    }
    for (toolkit::Key k : c.Keys) burst.push_back(KeyUp(k));
    p.Frame(burst);
    EXPECT_EQ(p.State.SelectedCantor, "tadek");
    EXPECT_TRUE(p.State.IsLoading.load());
    EXPECT_FALSE(ravo::testing::Area(p.Ops, p.State.TadekButton)) << "loading bars instead";

    p.Frame({});
    p.Frame({});
    EXPECT_EQ(p.State.SelectedCantor, "tadek") << "the leftover click was acted on later";
    EXPECT_EQ(p.Started, std::vector<std::string>{"tadek"});
  }
}

TEST(StrayClicks, AClickInALaterFrameStillCounts) {
  Program p;
  const auto area = ravo::testing::Area(p.Ops, p.State.PlButton);
  ASSERT_TRUE(area);
  const toolkit::PointF on{(area->X0 + area->X1) / 2.0f, (area->Y0 + area->Y1) / 2.0f};
  p.Frame({Pointer(K::PointerPress, on)});
  p.Frame({Pointer(K::PointerRelease, on)});  // press and release in different frames
  EXPECT_EQ(p.State.Language, "PL");
  p.Frame({KeyUp(toolkit::Key::Space)});  // the PL button kept the focus
  p.State.Language = "EN";
  p.Frame({KeyUp(toolkit::Key::Return)});
  EXPECT_EQ(p.State.Language, "PL");
}

}  // namespace
