/*
 * Drives ActOnClicks and FrameSteps with a plain AppState and checks the state they leave and the
 * hooks they call. A test presses a button by writing its PendingClicks, runs the step with hooks
 * from a Recorder, then reads the counted frame requests and the fetches started. Where a test
 * runs a step twice, the second run starts from the state and the counts left by the first, so the
 * order of the blocks matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "ravo/main/frame.h"
#include "toolkit/click.h"

namespace ravo::main {
namespace {

using utilities::AppState;

// The hooks capture `this`, so a Recorder must outlive them and stay where it is. Layout is left
// unset here; the FrameSteps test adds its own.
struct Recorder {
  int Frames = 0;
  std::vector<std::string> Started;  // "office/currency"
  FrameHooks Hooks() {
    FrameHooks h;
    h.RequestFrame = [this] { ++Frames; };
    h.StartFetch = [this](std::string_view key, std::string cur) {
      Started.push_back(std::string(key) + "/" + cur);
    };
    return h;
  }
};

TEST(Clicks, LanguageAndCurrencyButtonsSetTheirFieldAndAskForAFrame) {
  struct Case {
    toolkit::ClickState AppState::*Button;
    std::string AppState::*Field;
    const char* Want;
  };
  const Case cases[] = {
      {&AppState::EnButton, &AppState::Language, "EN"},
      {&AppState::PlButton, &AppState::Language, "PL"},
      {&AppState::DeButton, &AppState::Language, "DE"},
      {&AppState::EurButton, &AppState::Currency, "EUR"},
      {&AppState::UsdButton, &AppState::Currency, "USD"},
      {&AppState::GbpButton, &AppState::Currency, "GBP"},
  };
  for (const Case& c : cases) {
    AppState s;
    // No button sets "XX", so finding the wanted value proves that the click wrote it.
    s.Language = s.Currency = "XX";
    Recorder r;
    (s.*c.Button).PendingClicks = 1;
    ActOnClicks(s, r.Hooks());
    EXPECT_EQ(s.*c.Field, c.Want);
    EXPECT_EQ(r.Frames, 1) << c.Want;
    EXPECT_TRUE(r.Started.empty());
    EXPECT_EQ(s.SelectedCantor, "");
  }
  // Clicking the value already held still sets it and asks for a frame.
  AppState s;
  Recorder r;
  s.EnButton.PendingClicks = 1;
  ActOnClicks(s, r.Hooks());
  EXPECT_EQ(s.Language, "EN");
  EXPECT_EQ(r.Frames, 1);
}

TEST(Clicks, LaterButtonsInPollOrderWinWithinOneFrame) {
  AppState s;
  Recorder r;
  s.EnButton.PendingClicks = 1;
  s.DeButton.PendingClicks = 1;
  // GBP is pressed before EUR here and still wins: the order of polling decides, not the order in
  // which the counts were set.
  s.GbpButton.PendingClicks = 1;
  s.EurButton.PendingClicks = 1;
  ActOnClicks(s, r.Hooks());
  EXPECT_EQ(s.Language, "DE");
  EXPECT_EQ(s.Currency, "GBP");
  EXPECT_EQ(r.Frames, 4);
}

TEST(Clicks, OfficeClickSelectsStartsAFetchWithTheCurrencyAndDeselectsOnSecondClick) {
  AppState s;
  s.Currency = "USD";
  Recorder r;
  s.KwadratButton.PendingClicks = 1;
  // Taken before the call, so a start time stamped during it can't be earlier; equal is allowed,
  // as the clock may not have ticked.
  const auto before = base::Clock::now();
  ActOnClicks(s, r.Hooks());
  EXPECT_EQ(s.SelectedCantor, "kwadrat");
  EXPECT_TRUE(s.IsLoading.load());
  EXPECT_GE(s.IsLoadingStart, before);
  EXPECT_EQ(r.Started, (std::vector<std::string>{"kwadrat/USD"}));
  EXPECT_EQ(r.Frames, 1) << "the frame that starts a fetch asks for the next one";

  // Second click on the selected office: deselect, nothing else.
  s.IsLoading = false;
  // A non-null entry makes a reset or a replacement by the second click show up in the pointer
  // comparison below.
  s.Vault->LastEntry = std::make_shared<const utilities::CantorEntry>();
  const auto entry = s.Vault->LastEntry;
  const auto start = s.IsLoadingStart;
  s.KwadratButton.PendingClicks = 1;
  ActOnClicks(s, r.Hooks());
  EXPECT_EQ(s.SelectedCantor, "");
  EXPECT_FALSE(s.IsLoading.load());
  EXPECT_EQ(s.IsLoadingStart, start);
  EXPECT_EQ(s.Vault->LastEntry, entry);
  EXPECT_EQ(r.Started.size(), 1u);
  EXPECT_EQ(r.Frames, 1) << "deselecting asks for no frame";
}

TEST(Clicks, SeveralOfficeClicksInOneFrameRunInPollOrder) {
  struct Case {
    const char* Selected;
    bool Tadek, Kwadrat, Supersam;
    const char* WantSelected;
    std::vector<std::string> WantStarted;
  };
  // The first row goes from "" to tadek to kwadrat, so both fetches start and the last selection
  // stays. The EUR in the keys is the currency a new AppState holds.
  const Case cases[] = {
      {"", true, true, false, "kwadrat", {"tadek/EUR", "kwadrat/EUR"}},
      {"", true, true, true, "supersam", {"tadek/EUR", "kwadrat/EUR", "supersam/EUR"}},
      {"tadek", true, true, false, "kwadrat", {"kwadrat/EUR"}},  // deselect, then select
      // Kwadrat selected: the Tadek click selects Tadek, so the Kwadrat click selects it again.
      {"kwadrat", true, true, false, "kwadrat", {"tadek/EUR", "kwadrat/EUR"}},
      {"supersam", false, false, true, "", {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    AppState s;
    s.SelectedCantor = c.Selected;
    Recorder r;
    s.TadekButton.PendingClicks = c.Tadek;
    s.KwadratButton.PendingClicks = c.Kwadrat;
    s.SupersamButton.PendingClicks = c.Supersam;
    ActOnClicks(s, r.Hooks());
    EXPECT_EQ(s.SelectedCantor, c.WantSelected) << i;
    EXPECT_EQ(r.Started, c.WantStarted) << i;
  }
}

TEST(Clicks, OnePollTakesOneClickAndTheRestWaitsForTheLayout) {
  AppState s;
  Recorder r;
  // Of three clicks the poll takes one and leaves two; ConsumeClicks then drops those, so a
  // further poll finds none.
  s.PlButton.PendingClicks = 3;
  ActOnClicks(s, r.Hooks());
  EXPECT_EQ(r.Frames, 1);
  EXPECT_EQ(s.PlButton.PendingClicks, 2);
  toolkit::ConsumeClicks(s.PlButton);
  EXPECT_FALSE(toolkit::PollClick(s.PlButton));
}

TEST(FrameSteps, KeepsFramesComingWhileLoadingAndAdvancesTheTiming) {
  AppState s;
  Recorder r;
  toolkit::Ops ops;
  toolkit::LayoutContext ctx{toolkit::Exact(10, 10), {}, {}, &ops, nullptr};
  bool laidOut = false;
  FrameHooks h = r.Hooks();
  h.Layout = [&](toolkit::LayoutContext&, AppState& st) {
    laidOut = true;
    EXPECT_EQ(st.Language, "PL") << "clicks are acted on before the layout";
  };
  s.PlButton.PendingClicks = 1;
  FrameSteps(s, ctx, h);
  EXPECT_TRUE(laidOut);
  EXPECT_EQ(r.Frames, 1);  // the language click
  EXPECT_NE(s.LastFrameTime, base::Clock::time_point{});
  EXPECT_GT(s.GradientOffset, 0.0f);
  // Must stop the test when it fails, since front() on an empty list is undefined.
  ASSERT_FALSE(ops.List.empty());
  EXPECT_TRUE(std::holds_alternative<toolkit::OpLinearGradient>(ops.List.front()));

  s.IsLoading = true;
  // The language click was used up by the first call, so the second request can only come from
  // loading.
  FrameSteps(s, ctx, h);
  EXPECT_EQ(r.Frames, 2) << "a frame is requested while a fetch runs";
  EXPECT_EQ(s.LastInvalidation, base::Clock::time_point{});
}

}  // namespace
}  // namespace ravo::main
