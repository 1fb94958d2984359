// The real program as a screen reader sees it: a private session bus with the accessibility bus,
// the program under a private Xvfb (or on weston), and an AT-SPI client (libatspi) in this
// process that walks its tree, presses its buttons through their actions and hears its events.
// What the client should see is derived from the program's tables and its own layout, laid out
// here at the same scale and size.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "accessibility/atspi_client.h"
#include "base/clock.h"
#include "devkit/process.h"
#include "ravo/fetching_data/fetchers.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/languages.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/offices.h"
#include "ravo/utilities/rate_panel.h"
#include "ravo/utilities/translations.h"
#include "support/compositor.h"
#include "support/demo_offices.h"
#include "support/environment.h"
#include "support/screen.h"
#include "support/window_kit.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;
using utilities::AppState;
using utilities::LanguageOf;

std::vector<std::string> Env(std::vector<std::string> more = {}) {
  std::vector<std::string> env = devkit::SessionBusEnv(AccessibilityBus());
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// The tree is there once the frame holds the offices' buttons.
bool Complete(const std::vector<Seen>& t) {
  return FindSeen(t, "push button", std::string(utilities::kOfficeButtons.back().Label)) != nullptr;
}

bool Loaded(pid_t pid, const std::string& library) {
  return devkit::ReadFile("/proc/" + std::to_string(pid) + "/maps").find(library) !=
         std::string::npos;
}

// The name each button has for the client, with its tracker in `s`, in screen order.
struct Button {
  std::string Role, Name;
  toolkit::ClickState* Click;
  bool Checked;
};
std::vector<Button> Buttons(AppState& s) {
  std::vector<Button> out;
  for (const utilities::LanguageFacts& l : utilities::kLanguages) {
    const bool chosen = l.Code == s.Language;
    out.push_back(
        {"radio button",
         chosen ? utilities::TextOf(LanguageOf(l.Code), "languageName") : std::string(l.Code),
         &l.Button(s), chosen});
  }
  for (const utilities::CurrencyFacts& c : utilities::kCurrencies)
    out.push_back({"radio button", std::string(c.Label), &c.Button(s), c.Code == s.Currency});
  for (const utilities::OfficeButton& o : utilities::kOfficeButtons)
    out.push_back({"push button", std::string(o.Label), &o.Button(s), false});
  return out;
}

TEST(Accessibility, NothingIsLoadedUntilTheBusSaysAccessibilityIsEnabled) {
  const devkit::SessionBus& bus = AccessibilityBus();
  ASSERT_TRUE(devkit::SetAccessibilityEnabled(bus, false).Ok());
  Session s({RAVO_BINARY}, Env());
  const auto w = FindWindow(s.X, "Ravo", 10s);
  ASSERT_TRUE(w) << ReadStderr(s.App);
  Serve(1s);
  const pid_t pid = s.App.Proc.Pid;
  EXPECT_FALSE(Loaded(pid, "libatk")) << "no ATK while nobody listens";
  EXPECT_FALSE(Loaded(pid, "ravo-accessibility"));
  std::vector<Seen> none = ReadTree(pid);
  EXPECT_TRUE(none.empty()) << Transcript(none);

  // Switched on while it runs, as a screen reader starting later does: the program appears.
  ASSERT_TRUE(devkit::SetAccessibilityEnabled(bus, true).Ok());
  std::vector<Seen> tree = ReadTreeWhen(pid, Complete, 10s);
  ASSERT_TRUE(Complete(tree)) << Transcript(tree);
  EXPECT_TRUE(Loaded(pid, "libatk-bridge"));
  EXPECT_EQ(tree[0].Role, "application");
  EXPECT_EQ(tree[0].Name, "Ravo");
  Release(tree);
  EXPECT_EQ(ReadStderr(s.App), "");
}

// The tree in screen order with every role, name and state, and the buttons' extents where the
// program's own layout puts them on the screen, at the desktop scales 1, 1.5 and 2.
TEST(Accessibility, TheTreeHasTheScreensRolesNamesStatesAndExtentsAtEveryScale) {
  for (const int dpi : {96, 144, 192}) {
    SCOPED_TRACE(dpi);
    const float scale = static_cast<float>(dpi) / 96;
    Session s({RAVO_BINARY}, Env(), 2100, 2200, [&](const Xvfb& x) {
      SetRootResources(x, "Xft.dpi:\t" + std::to_string(dpi) + "\n");
    });
    const auto w = FindWindow(s.X, "Ravo", 10s);
    ASSERT_TRUE(w) << ReadStderr(s.App);
    // The window's place and size reach the tree when SDL tells the program of them, which may
    // come after the tree is whole: read until the frame is where the window is, as large.
    const auto placed = [&](const std::vector<Seen>& t) {
      return Complete(t) && t[1].X == w->X && t[1].Y == w->Y && t[1].W == w->Width &&
             t[1].H == w->Height;
    };
    std::vector<Seen> tree = ReadTreeWhen(s.App.Proc.Pid, placed, 10s);
    ASSERT_TRUE(Complete(tree)) << Transcript(tree);
    if (dpi == 96) std::cout << Transcript(tree);

    AppState expected;
    const Frame laid = Lay(expected, scale, w->Width, w->Height);
    const utilities::LanguageTable& en = LanguageOf(expected.Language);
    ASSERT_EQ(tree[1].Role, "frame");
    EXPECT_EQ(tree[1].Name, "Ravo");
    EXPECT_TRUE(tree[1].Has("showing"));
    EXPECT_EQ(tree[1].X, w->X);
    EXPECT_EQ(tree[1].Y, w->Y);
    EXPECT_EQ(tree[1].W, w->Width);
    EXPECT_EQ(tree[1].H, w->Height);

    // Below the frame, in screen order: two groups of radio buttons, the heading and the
    // subtitle, the offices' group, the rate panel.
    std::vector<std::string> top;
    for (const Seen& n : tree)
      if (n.Depth == 2) top.push_back(n.Role + " '" + n.Name + "'");
    const std::vector<std::string> want = {"panel '" + utilities::TextOf(en, "languageLabel") + "'",
                                           "panel '" + utilities::TextOf(en, "currencyLabel") + "'",
                                           "heading '" + utilities::TextOf(en, "title") + "'",
                                           "label '" + utilities::TextOf(en, "subtitle") + "'",
                                           "panel '" + utilities::TextOf(en, "officesLabel") + "'",
                                           "notification ''"};
    EXPECT_EQ(top, want);

    std::vector<const Seen*> buttons;
    for (const Seen& n : tree)
      if (n.Role == "radio button" || n.Role == "push button") buttons.push_back(&n);
    const std::vector<Button> wanted = Buttons(expected);
    ASSERT_EQ(buttons.size(), wanted.size()) << Transcript(tree);
    for (size_t i = 0; i < wanted.size(); ++i) {
      const Seen& b = *buttons[i];
      SCOPED_TRACE(wanted[i].Name);
      EXPECT_EQ(b.Role, wanted[i].Role);
      EXPECT_EQ(b.Name, wanted[i].Name);
      EXPECT_EQ(b.Has("checked"), wanted[i].Checked);
      EXPECT_TRUE(b.Has("focusable"));
      EXPECT_EQ(b.Actions, std::vector<std::string>{"click"});
      const toolkit::OpInputArea a = Area(laid.Ops, *wanted[i].Click).value();
      EXPECT_EQ(b.X, w->X + a.X0);
      EXPECT_EQ(b.Y, w->Y + a.Y0);
      EXPECT_EQ(b.W, a.X1 - a.X0);
      EXPECT_EQ(b.H, a.Y1 - a.Y0);
    }
    Release(tree);
  }
}

struct WithOffices : ::testing::Test {
  DemoOffices Demo{DEMO_BINARY};
  void SetUp() override {
    ASSERT_FALSE(Demo.Env.empty()) << "the demo offices did not start";
    // The readers here use the same addresses as the program.
    SetEnvironment(Demo.Env);
  }
};

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}
int Count(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

TEST_F(WithOffices, AnOfficePressedByItsActionFetchesAndItsRatesAreAnnouncedOnce) {
  Session s({RAVO_BINARY}, Env(Demo.Env));
  const pid_t pid = s.App.Proc.Pid;
  ASSERT_TRUE(FindWindow(s.X, "Ravo", 10s)) << ReadStderr(s.App);
  std::vector<Seen> tree = ReadTreeWhen(pid, Complete, 10s);
  ASSERT_TRUE(Complete(tree)) << Transcript(tree);

  // What the panel will say: the same page read here.
  const utilities::OfficeButton& kwadrat = *utilities::OfficeButtonOf("kwadrat");
  const std::string url = utilities::Offices().KwadratUrl;
  auto entry = std::make_shared<utilities::CantorEntry>();
  entry->URL = url;
  base::Result<utilities::ExchangeRates> rates =
      fetching_data::FetchRatesC2(base::NewDeadline(10s), url, "EUR");
  ASSERT_TRUE(rates.Ok()) << rates.Error->Text;
  entry->Rate = rates.Value;
  const utilities::PanelText lines = utilities::PanelTextOf(*entry, "EN");
  const std::string said = lines.BuyLine + ", " + lines.SellLine;

  Events events(pid, {"object:state-changed", "object:children-changed", "object:text-changed",
                      "object:property-change:accessible-name"});
  const Seen* button = FindSeen(tree, "push button", std::string(kwadrat.Label));
  ASSERT_TRUE(button);
  ASSERT_TRUE(DoAction(*button, "click"));
  const std::string offices = "panel '" + utilities::TextOf(LanguageOf("EN"), "officesLabel") + "'";
  ASSERT_TRUE(events.WaitFor(
      [&](const std::vector<std::string>& l) {
        return Contains(l, "object:state-changed:showing(1) notification");
      },
      15s))
      << ::testing::PrintToString(events.Lines);
  Serve(500ms);  // anything that would follow
  std::cout << "Events of one fetch:\n";
  for (const std::string& l : events.Lines) std::cout << "  " << l << "\n";
  EXPECT_EQ(Count(events.Lines, "object:state-changed:busy(1) " + offices), 1);
  EXPECT_EQ(Count(events.Lines, "object:state-changed:busy(0) " + offices), 1);
  EXPECT_EQ(Count(events.Lines, "object:state-changed:showing(1) notification"), 1) << "once";
  // The panel's lines arrive as its new children, and it is shown anew once.
  EXPECT_EQ(Count(events.Lines, "object:children-changed:add(0) notification"), 1);
  Release(tree);

  tree = ReadTree(pid);
  std::vector<std::string> panel;
  bool in = false;
  for (const Seen& n : tree) {
    if (n.Depth == 2) in = n.Role == "notification";
    if (in && n.Role == "label") panel.push_back(TextOf(n) + "|" + n.Name);
  }
  EXPECT_EQ(panel, (std::vector<std::string>{lines.BuyLine + "|" + lines.BuyLine,
                                             lines.SellLine + "|" + lines.SellLine}))
      << said;
  const Seen* pressed = FindSeen(tree, "push button", std::string(kwadrat.Label));
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(pressed->Has("selected"));

  // A language click renames every button and label in the same frame.
  events.Lines.clear();
  const Seen* polish = FindSeen(tree, "radio button", "PL");
  ASSERT_TRUE(polish);
  ASSERT_TRUE(DoAction(*polish, "click"));
  const utilities::LanguageTable& pl = LanguageOf("PL");
  const utilities::PanelText polishLines = utilities::PanelTextOf(*entry, "PL");
  ASSERT_TRUE(events.WaitFor(
      [&](const std::vector<std::string>& l) {
        return Contains(l, "\"" + polishLines.SellLine + "\"");
      },
      10s))
      << ::testing::PrintToString(events.Lines);
  for (const std::string& name :
       {utilities::TextOf(pl, "languageLabel"), utilities::TextOf(pl, "languageName"),
        utilities::TextOf(pl, "currencyLabel"), utilities::TextOf(pl, "subtitle"),
        utilities::TextOf(pl, "officesLabel"), polishLines.BuyLine}) {
    EXPECT_TRUE(Contains(events.Lines, "accessible-name(0) ") &&
                Contains(events.Lines, "\"" + name + "\""))
        << name << " " << ::testing::PrintToString(events.Lines);
  }
  Release(tree);
  EXPECT_EQ(ReadStderr(s.App), "");
}

TEST(Accessibility, TabAndShiftTabMoveTheFocusThatTheClientHears) {
  Session s({RAVO_BINARY}, Env());
  const pid_t pid = s.App.Proc.Pid;
  ASSERT_TRUE(FindWindow(s.X, "Ravo", 10s)) << ReadStderr(s.App);
  std::vector<Seen> tree = ReadTreeWhen(pid, Complete, 10s);
  ASSERT_TRUE(Complete(tree)) << Transcript(tree);
  Release(tree);
  AppState expected;
  const std::vector<Button> order = Buttons(expected);
  Events events(pid, {"object:state-changed:focused"});
  PressKeys(s.X, {"Tab"});
  const std::string first = "focused(1) " + order.front().Role + " '" + order.front().Name + "'";
  EXPECT_TRUE(events.WaitFor([&](const auto& l) { return Contains(l, first); }, 5s))
      << ::testing::PrintToString(events.Lines);
  PressKeys(s.X, {"shift+Tab"});
  const std::string last = "focused(1) " + order.back().Role + " '" + order.back().Name + "'";
  EXPECT_TRUE(events.WaitFor([&](const auto& l) { return Contains(l, last); }, 5s))
      << ::testing::PrintToString(events.Lines);
  EXPECT_TRUE(Contains(events.Lines, "focused(0) " + order.front().Role))
      << ::testing::PrintToString(events.Lines);
  tree = ReadTree(pid);
  const Seen* focused = FindSeen(tree, order.back().Role, order.back().Name);
  ASSERT_TRUE(focused);
  EXPECT_TRUE(focused->Has("focused"));
  Release(tree);
}

// On Wayland no window knows where it is on the screen: the extents are the window's own, in the
// compositor's units (px / scale); the tree and the actions are the same.
TEST(Accessibility, OnWestonTheTreeServesAWaylandWindowAtScaleTwo) {
  constexpr int kScale = 2;
  WaylandSession s(CompositorKind::Weston, {RAVO_BINARY}, Env(), 1200, 1100, kScale);
  const pid_t pid = s.App.Proc.Pid;
  std::vector<Seen> tree = ReadTreeWhen(pid, Complete, 20s);
  ASSERT_TRUE(Complete(tree)) << Transcript(tree) << ReadStderr(s.App);
  const Seen& frame = tree[1];
  AppState expected;
  const Frame laid = Lay(expected, kScale, frame.W * kScale, frame.H * kScale);
  for (const Button& b : Buttons(expected)) {
    SCOPED_TRACE(b.Name);
    const Seen* seen = FindSeen(tree, b.Role, b.Name);
    ASSERT_TRUE(seen) << Transcript(tree);
    const toolkit::OpInputArea a = Area(laid.Ops, *b.Click).value();
    EXPECT_EQ(seen->X, static_cast<int>(std::lround(a.X0 / double{kScale})));
    EXPECT_EQ(seen->Y, static_cast<int>(std::lround(a.Y0 / double{kScale})));
    EXPECT_EQ(seen->W, static_cast<int>(std::lround((a.X1 - a.X0) / double{kScale})));
  }
  const std::string usd = std::string(utilities::kCurrencies[1].Label);
  ASSERT_TRUE(DoAction(*FindSeen(tree, "radio button", usd), "click"));
  Release(tree);
  tree = ReadTreeWhen(
      pid,
      [&](const auto& t) {
        const Seen* b = FindSeen(t, "radio button", usd);
        return b && b->Has("checked");
      },
      10s);
  const Seen* chosen = FindSeen(tree, "radio button", usd);
  ASSERT_TRUE(chosen);
  EXPECT_TRUE(chosen->Has("checked")) << Transcript(tree);
  Release(tree);
}

}  // namespace
}  // namespace ravo::testing
