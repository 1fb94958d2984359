/*
 * Checks how input events reach buttons and how a list of drawing operations is shifted and reset.
 * The fixtures play the part of a frame: they add input areas to an Ops, CollectAreas takes these
 * into an InputState, and Route then applies events one by one, changing the ClickState behind
 * each area. The tests read clicks, focus, hover and presses straight from those ClickStates.
 * Areas must be collected before pointer events are routed, and collecting again stands for the
 * next frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/clock.h"
#include "toolkit/click.h"

namespace toolkit {
namespace {

using K = InputEvent::Kind;

// Key::Other only fills the field that a pointer event has no use for.
InputEvent Pointer(K k, float x, float y) {
  return InputEvent{k, {x, y}, Key::Other, base::Clock::now()};
}
InputEvent KeyUp(Key key) {
  return InputEvent{K::KeyRelease, {}, key, base::Clock::now()};
}

// Two buttons side by side, as a frame would have registered them.
struct Screen {
  // Routing writes to these through the pointers given to OpInputArea, so they have to stay in
  // place as long as In is used.
  ClickState A, B;
  InputState In;
  Screen() {
    Ops ops;
    // The areas leave a gap from x = 50 to 60, which the tests use as a place on neither button.
    Add(ops, OpInputArea{&A, 0, 0, 50, 20});
    Add(ops, OpInputArea{&B, 60, 0, 110, 20});
    CollectAreas(In, ops);
  }
  void Send(const InputEvent& e) { Route(In, e); }
};

TEST(Routing, PressAndReleaseOverTheButtonIsOneClick) {
  struct Case {
    const char* Name;
    float Px, Py, Rx, Ry;
    int ClicksA, ClicksB;
  };
  // Columns are the press point, the release point and the clicks expected on A and B. A spans x
  // from 0 to 50, so a press at 50 already misses it, while 109, 19 is still inside B, which ends
  // at 110, 20.
  const Case cases[] = {
      {"inside", 10, 10, 40, 5, 1, 0},
      {"released outside", 10, 10, 55, 5, 0, 0},
      {"released on the other button", 10, 10, 70, 5, 0, 0},
      {"pressed outside, released inside", 55, 10, 10, 10, 0, 0},
      {"edge is exclusive", 50, 10, 50, 10, 0, 0},
      {"second button", 60, 0, 109, 19, 0, 1},
  };
  for (const Case& c : cases) {
    // A fresh screen for each case keeps clicks from adding up across the table.
    Screen s;
    s.Send(Pointer(K::PointerPress, c.Px, c.Py));
    s.Send(Pointer(K::PointerRelease, c.Rx, c.Ry));
    EXPECT_EQ(s.A.PendingClicks, c.ClicksA) << c.Name;
    EXPECT_EQ(s.B.PendingClicks, c.ClicksB) << c.Name;
    EXPECT_FALSE(s.A.Pressed || s.B.Pressed) << c.Name;
  }
}

TEST(Routing, PressIsRecordedRelativeToTheButtonForTheRipple) {
  Screen s;
  s.Send(Pointer(K::PointerPress, 70, 8));
  ASSERT_EQ(s.B.Presses.size(), 1u);
  // B starts at x = 60, so a press at 70 is recorded at 10.
  EXPECT_EQ(s.B.Presses[0].Pos.X, 10);
  EXPECT_EQ(s.B.Presses[0].Pos.Y, 8);
  EXPECT_TRUE(s.B.Pressed);
  EXPECT_FALSE(s.B.Presses[0].End);
  s.Send(Pointer(K::PointerRelease, 70, 8));
  EXPECT_TRUE(s.B.Presses[0].End);
  EXPECT_TRUE(s.B.Presses[0].Clicked);
}

TEST(Routing, MousePressTakesFocusAndReturnOrSpaceReleasedClicks) {
  Screen s;
  s.Send(KeyUp(Key::Return));
  EXPECT_EQ(s.A.PendingClicks + s.B.PendingClicks, 0) << "no focus yet";

  s.Send(Pointer(K::PointerPress, 5, 5));
  s.Send(Pointer(K::PointerRelease, 5, 5));
  EXPECT_TRUE(s.A.Focused);
  s.Send(KeyUp(Key::Return));
  s.Send(KeyUp(Key::Space));
  s.Send(KeyUp(Key::Other));
  s.Send(InputEvent{K::KeyPress, {}, Key::Return, base::Clock::now()});
  // One click comes from the mouse, one from releasing Return and one from releasing Space.
  // Releasing another key or pressing Return adds none.
  EXPECT_EQ(s.A.PendingClicks, 3);

  s.Send(Pointer(K::PointerPress, 80, 5));
  // The press alone moves the focus, before any release.
  EXPECT_FALSE(s.A.Focused);
  EXPECT_TRUE(s.B.Focused);
  s.Send(Pointer(K::PointerRelease, 200, 5));  // released off the button: no click, focus stays
  s.Send(KeyUp(Key::Space));
  EXPECT_EQ(s.B.PendingClicks, 1);

  s.Send(Pointer(K::PointerPress, 300, 300));  // pressing nothing drops the focus
  EXPECT_FALSE(s.B.Focused);
}

// Tab acts when pressed, unlike Return and Space, which click when released.
InputEvent Tab(bool shift = false) {
  return InputEvent{K::KeyPress, {}, Key::Tab, base::Clock::now(), shift};
}

// Three buttons in a row, in Tab's order; `shown` says which of them the last frame drew.
struct Row {
  ClickState A, B, C;
  InputState In;
  // The order names all three buttons whatever Show draws, so a button that is not drawn still has
  // a place to move on from.
  Row() { In.FocusOrder = {&A, &B, &C}; }
  // Each call stands for a new frame: a button left out has no area until a later call draws it
  // again.
  void Show(bool a, bool b, bool c) {
    Ops ops;
    if (a) Add(ops, OpInputArea{&A, 0, 0, 50, 20});
    if (b) Add(ops, OpInputArea{&B, 60, 0, 110, 20});
    if (c) Add(ops, OpInputArea{&C, 120, 0, 170, 20});
    CollectAreas(In, ops);
  }
  // Finds the focus from the buttons' own flags and checks that at most one is set and that
  // In.Focus agrees. Null means that no button has the focus.
  const ClickState* Focused() const {
    const ClickState* all[] = {&A, &B, &C};
    const ClickState* f = nullptr;
    for (const ClickState* c : all) {
      if (c->Focused) {
        EXPECT_EQ(f, nullptr) << "two buttons focused";
        f = c;
      }
    }
    EXPECT_EQ(f, In.Focus);
    return f;
  }
};

TEST(Routing, TabAndShiftTabMoveTheFocusThroughTheButtonsOnTheScreenWrappingAround) {
  struct Case {
    const char* Name;
    bool ShowB;
    std::vector<bool> Shifts;  // one Tab each
    char Want;                 // 'A', 'B' or 'C'
  };
  // With no focus, Tab starts at A and Shift+Tab at C. Four Tabs go A, B, C and back to A; with B
  // not drawn, two Shift+Tabs go to C and then A.
  const Case cases[] = {
      {"first Tab", true, {false}, 'A'},
      {"two Tabs", true, {false, false}, 'B'},
      {"wraps forwards", true, {false, false, false, false}, 'A'},
      {"first Shift+Tab", true, {true}, 'C'},
      {"wraps backwards", true, {false, true}, 'C'},
      {"back and forth", true, {false, false, true}, 'A'},
      {"skips a button not drawn", false, {false, false}, 'C'},
      {"skips it backwards", false, {true, true}, 'A'},
  };
  for (const Case& c : cases) {
    Row r;
    r.Show(true, c.ShowB, true);
    for (bool shift : c.Shifts) Route(r.In, Tab(shift));
    const ClickState* want = c.Want == 'A' ? &r.A : c.Want == 'B' ? &r.B : &r.C;
    EXPECT_EQ(r.Focused(), want) << c.Name;
    // Moving the focus must not count as a click.
    EXPECT_EQ(r.A.PendingClicks + r.B.PendingClicks + r.C.PendingClicks, 0) << c.Name;
  }
}

TEST(Routing, FocusFromTabShowsARingUntilTheNextMousePress) {
  auto key = [](K k, Key code, bool shift = false) {
    return InputEvent{k, {}, code, base::Clock::now(), shift};
  };
  const InputEvent tab = key(K::KeyPress, Key::Tab), backTab = key(K::KeyPress, Key::Tab, true);
  struct Case {
    const char* Name;
    std::vector<InputEvent> Events;
    bool RingA, RingB;
  };
  // Only A and B take part here, so Shift+Tab from no focus lands on B. A press on A gives it the
  // focus without a ring, and the Tab after it moves on to B, which gets one.
  const Case cases[] = {
      {"Tab", {tab}, true, false},
      {"Tab twice: the ring moves on", {tab, tab}, false, true},
      {"Shift+Tab", {backTab}, false, true},
      {"a press on a button: focus without a ring",
       {Pointer(K::PointerPress, 10, 10), Pointer(K::PointerRelease, 10, 10)},
       false,
       false},
      {"Tab, then a press anywhere", {tab, Pointer(K::PointerPress, 200, 200)}, false, false},
      {"Tab, then a press on the focused button",
       {tab, Pointer(K::PointerPress, 10, 10)},
       false,
       false},
      {"a press, then Tab", {Pointer(K::PointerPress, 10, 10), tab}, false, true},
      {"Return keeps it",
       {tab, key(K::KeyPress, Key::Return), key(K::KeyRelease, Key::Return)},
       true,
       false},
  };
  for (const Case& c : cases) {
    Screen s;
    // Screen leaves the order empty, and without an order Tab moves nothing.
    s.In.FocusOrder = {&s.A, &s.B};
    for (const InputEvent& e : c.Events) s.Send(e);
    EXPECT_EQ(s.A.FocusRing, c.RingA) << c.Name;
    EXPECT_EQ(s.B.FocusRing, c.RingB) << c.Name;
    // A ring may only be on a button that has the focus.
    EXPECT_TRUE(!s.A.FocusRing || s.A.Focused) << c.Name;
    EXPECT_TRUE(!s.B.FocusRing || s.B.Focused) << c.Name;
  }
}

TEST(Routing, AFocusedButtonThatIsNotDrawnKeepsItsPlaceButTakesNoKeyClick) {
  Row r;
  r.Show(true, true, true);
  Route(r.In, Pointer(K::PointerPress, 70, 5));  // B
  Route(r.In, Pointer(K::PointerRelease, 70, 5));
  // Clears the click made by the mouse, so that the counts below come from keys alone.
  ConsumeClicks(r.B);
  r.Show(true, false, true);  // B's place taken by something that takes no input
  Route(r.In, KeyUp(Key::Space));
  Route(r.In, KeyUp(Key::Return));
  EXPECT_EQ(r.B.PendingClicks, 0);
  EXPECT_EQ(r.Focused(), &r.B) << "still focused, shown again with its shade";
  r.Show(true, true, true);
  Route(r.In, KeyUp(Key::Return));
  EXPECT_EQ(r.B.PendingClicks, 1);
  ConsumeClicks(r.B);

  // B has the focus but is not drawn; Tab continues from its place in the order to C rather than
  // starting again at A.
  r.Show(true, false, true);
  Route(r.In, Tab());
  EXPECT_EQ(r.Focused(), &r.C) << "on from B's place";
  // Now C has the focus without being drawn, and Shift+Tab steps back from it to B.
  r.Show(true, true, false);
  Route(r.In, Tab(true));
  EXPECT_EQ(r.Focused(), &r.B) << "back from C's place";

  Route(r.In, Pointer(K::PointerPress, 300, 300));  // a press on no button
  EXPECT_EQ(r.Focused(), nullptr);
  Route(r.In, Tab());
  EXPECT_EQ(r.Focused(), &r.A) << "from no focus, the first again";

  Row none;
  none.In.FocusOrder.clear();
  none.Show(true, true, true);
  Route(none.In, Tab());
  EXPECT_EQ(none.Focused(), nullptr) << "no order, no traversal";
}

// Moving from A to B must clear A's flag as well as set B's, and leaving the window clears it with
// no other button entered.
TEST(Routing, HoverFollowsThePointer) {
  Screen s;
  s.Send(Pointer(K::PointerMove, 5, 5));
  EXPECT_TRUE(s.A.Hovered);
  EXPECT_FALSE(s.B.Hovered);
  s.Send(Pointer(K::PointerMove, 65, 5));
  EXPECT_FALSE(s.A.Hovered);
  EXPECT_TRUE(s.B.Hovered);
  s.Send(Pointer(K::PointerLeave, 0, 0));
  EXPECT_FALSE(s.B.Hovered);
}

TEST(Routing, AButtonThatIsNoLongerDrawnLosesItsPressWithoutAClick) {
  Screen s;
  s.Send(Pointer(K::PointerPress, 5, 5));
  Ops next;
  Add(next, OpInputArea{&s.B, 60, 0, 110, 20});
  // Collecting a frame without A drops its press at once, so the release that follows at the same
  // point has nothing to complete.
  CollectAreas(s.In, next);
  EXPECT_FALSE(s.A.Pressed);
  s.Send(Pointer(K::PointerRelease, 5, 5));
  EXPECT_EQ(s.A.PendingClicks, 0);
}

TEST(Ops, TranslateMovesOnlyWhatWasAddedSinceTheMark) {
  Ops ops;
  Add(ops, OpFillRect{0, 0, 1, 1, {}});
  // The mark is a position in the list: the first rectangle lies before it and must stay where it
  // is.
  const size_t mark = Mark(ops);
  Add(ops, OpFillRect{1, 2, 3, 4, {}});
  Add(ops, OpStrokePath{{{1, 1}, {2, 2}}, false, 1, {}});
  ClickState c;
  Add(ops, OpInputArea{&c, 0, 0, 5, 5});
  Translate(ops, mark, 10, 20);
  EXPECT_EQ(std::get<OpFillRect>(ops.List[0]).X0, 0);
  const auto& r = std::get<OpFillRect>(ops.List[1]);
  // The shift is 10 across and 20 down: X0 goes from 1 to 11, Y1 from 4 to 24, the path's second
  // point from y = 2 to 22, and the input area's right edge from 5 to 15.
  EXPECT_EQ(r.X0, 11);
  EXPECT_EQ(r.Y1, 24);
  EXPECT_EQ(std::get<OpStrokePath>(ops.List[2]).Points[1].Y, 22);
  EXPECT_EQ(std::get<OpInputArea>(ops.List[3]).X1, 15);
  Add(ops, OpFillPath{{{0, 0}, {4, 0}, {0, 4}}, {}});
  // Taking the last index as the mark shifts the filled path alone, so its third point goes from y
  // = 4 to 9.
  Translate(ops, ops.List.size() - 1, 3, 5);
  EXPECT_EQ(std::get<OpFillPath>(ops.List[4]).Points[2].Y, 9);
  const size_t cap = ops.List.capacity();
  Reset(ops);
  EXPECT_TRUE(ops.List.empty());
  EXPECT_EQ(ops.List.capacity(), cap) << "the list keeps its storage between frames";
}

}  // namespace
}  // namespace toolkit
