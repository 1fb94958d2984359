// The keyboard on the main screen, with the real layout and frame steps: Tab and Shift+Tab move
// the focus through the buttons in screen order, Return and Space click the focused one,
// and an office button that a loading bar stands in for keeps the focus without taking keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "support/button_order.h"
#include "support/screen.h"
#include "toolkit/button.h"

namespace {

using ravo::testing::ButtonOrder;
using ravo::testing::HeadlessProgram;
using ravo::testing::OfficeButtonOrder;
using ravo::testing::TabsTo;
using toolkit::ClickState;
using toolkit::InputEvent;
using toolkit::Key;
using K = toolkit::InputEvent::Kind;

InputEvent Down(Key k, bool shift = false) {
  return InputEvent{K::KeyPress, {}, k, base::Clock::now(), shift};
}
InputEvent Up(Key k, bool shift = false) {
  return InputEvent{K::KeyRelease, {}, k, base::Clock::now(), shift};
}
std::vector<InputEvent> Tab(bool shift = false) {
  return {Down(Key::Tab, shift), Up(Key::Tab, shift)};
}
std::vector<InputEvent> Press(Key k) {
  return {Down(k), Up(k)};
}

// Presses Tab `n` times, or Shift+Tab for a negative `n`.
void Tabs(HeadlessProgram& p, int n) {
  for (int i = 0; i < n; ++i) p.Frame(Tab());
  for (int i = 0; i > n; --i) p.Frame(Tab(true));
}

// The one focused button, or null.
const ClickState* Focused(HeadlessProgram& p) {
  const ClickState* f = nullptr;
  for (const ClickState* c : ButtonOrder(p.State)) {
    if (c->Focused) {
      EXPECT_EQ(f, nullptr) << "two buttons focused";
      f = c;
    }
  }
  EXPECT_EQ(f, p.In.Focus);
  return f;
}

TEST(Keyboard, TheFocusOrderIsTheScreensReadingOrder) {
  HeadlessProgram p;
  const std::vector<const ClickState*> order(p.In.FocusOrder.begin(), p.In.FocusOrder.end());
  EXPECT_EQ(order, ButtonOrder(p.State));
}

TEST(Keyboard, TabVisitsEveryButtonInScreenOrderAndWrapsShiftTabGoesBack) {
  HeadlessProgram p;
  const std::vector<const ClickState*> order = ButtonOrder(p.State);
  EXPECT_EQ(Focused(p), nullptr);
  for (size_t i = 0; i < order.size() * 2; ++i) {
    p.Frame(Tab());
    EXPECT_EQ(Focused(p), order[i % order.size()]) << "Tab " << i + 1;
  }
  for (size_t i = order.size() * 2; i-- > 0;) {
    EXPECT_EQ(Focused(p), order[i % order.size()]);
    p.Frame(Tab(true));
  }
  EXPECT_EQ(Focused(p), order.back()) << "Shift+Tab from EN wraps to the last office";
  // The frame shows the focus: the focused button wears the shade of its background.
  Tabs(p, TabsTo(p.State, p.State.TadekButton) - TabsTo(p.State, *order.back()));
  ASSERT_EQ(Focused(p), &p.State.TadekButton);
  bool shaded = false;
  for (const auto& r : ravo::testing::All<toolkit::OpFillRoundRect>(p.Ops))
    shaded = shaded || r.C == toolkit::Shade({0, 0, 0, 255});
  EXPECT_TRUE(shaded) << "Tadek's black shaded";
  EXPECT_TRUE(p.Started.empty()) << "moving the focus clicks nothing";
}

TEST(Keyboard, ReturnOrSpaceClicksTheFocusedButton) {
  HeadlessProgram p;
  Tabs(p, TabsTo(p.State, p.State.UsdButton));
  p.Frame(Press(Key::Return));
  EXPECT_EQ(p.State.Currency, "USD");
  Tabs(p, TabsTo(p.State, p.State.PlButton) - TabsTo(p.State, p.State.UsdButton));  // back to PL
  p.Frame(Press(Key::Space));
  EXPECT_EQ(p.State.Language, "PL");
  EXPECT_EQ(Focused(p), &p.State.PlButton);
}

TEST(Keyboard, AnOfficeButtonUnderALoadingBarKeepsTheFocusButTakesNoKeysAndTabGoesOn) {
  HeadlessProgram p;
  Tabs(p, TabsTo(p.State, p.State.KwadratButton));
  p.Frame(Press(Key::Return));
  ASSERT_EQ(p.Started, std::vector<std::string>{"kwadrat"});
  ASSERT_TRUE(p.State.IsLoading.load());
  EXPECT_EQ(Focused(p), &p.State.KwadratButton);

  // Under the bars the button cannot be clicked: a key on it neither deselects the office nor
  // starts a fetch.
  p.Frame(Press(Key::Space));
  p.Frame(Press(Key::Return));
  EXPECT_EQ(p.State.SelectedCantor, "kwadrat");
  EXPECT_EQ(p.Started.size(), 1u);

  // The fetch ends: the button is back with the focus it kept.
  p.State.IsLoading = false;
  p.Frame({});
  EXPECT_EQ(Focused(p), &p.State.KwadratButton);

  // Tab from a hidden button goes on from its place, over the other hidden ones.
  p.Frame(Press(Key::Return));  // deselects: no fetch
  p.Frame(Tab(true));           // Tadek
  p.Frame(Press(Key::Return));  // a fetch: the bars
  ASSERT_TRUE(p.State.IsLoading.load());
  p.Frame(Tab());
  EXPECT_EQ(Focused(p), &p.State.EnButton) << "over the offices after Tadek, wrapping";
  p.Frame(Tab(true));
  EXPECT_EQ(
      Focused(p),
      ButtonOrder(p.State)[ButtonOrder(p.State).size() - OfficeButtonOrder(p.State).size() - 1])
      << "back over every office to the last currency";
}

TEST(Keyboard, APressOnNoButtonDropsTheFocusAndTabStartsAgainAtEn) {
  HeadlessProgram p;
  Tabs(p, TabsTo(p.State, p.State.EurButton));
  ASSERT_EQ(Focused(p), &p.State.EurButton);
  const InputEvent press{K::PointerPress, {995, 995}, Key::Other, base::Clock::now()};
  const InputEvent release{K::PointerRelease, {995, 995}, Key::Other, base::Clock::now()};
  p.Frame({press, release});
  EXPECT_EQ(Focused(p), nullptr);
  p.Frame(Tab());
  EXPECT_EQ(Focused(p), &p.State.EnButton);
}

}  // namespace
