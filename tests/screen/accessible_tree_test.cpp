// The main screen's accessible tree, read from the operation list of headless frames that are
// described, and the events between two frames: what a screen reader is told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ravo/utilities/currencies.h"
#include "ravo/utilities/languages.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/offices.h"
#include "ravo/utilities/rate_panel.h"
#include "ravo/utilities/translations.h"
#include "support/screen.h"
#include "toolkit/accessibility/tree.h"

namespace ravo::utilities {
namespace {

using toolkit::AccessibleRole;
using toolkit::accessibility::BuildTree;
using toolkit::accessibility::Change;
using toolkit::accessibility::ChangeKind;
using toolkit::accessibility::Diff;
using toolkit::accessibility::Tree;
using toolkit::accessibility::TreeNode;
namespace state = toolkit::accessible_state;

// A frame of 1000 × 1000 dp with the accessible nodes recorded, and the tree they make.
Tree Described(AppState& s, float scale = 1, toolkit::Ops* keep = nullptr) {
  // The side grows with the scale so that the layout in dp stays the same: at 1.5 the frame is
  // 1500 px wide and high, still 1000 dp.
  const int side = static_cast<int>(1000 * scale);
  ravo::testing::Frame f = ravo::testing::Lay(s, scale, side, side, nullptr, /*describe=*/true);
  // The frame is local to this function, so a caller that wants to compare nodes with input areas
  // gets its own copy of the operations here.
  if (keep) *keep = f.Ops;
  return BuildTree(f.Ops);
}

// Top holds indices into Nodes, not nodes. An index past the end of Top throws from at(). The
// reference points into the tree, which must outlive it.
const TreeNode& Top(const Tree& t, size_t i) {
  return t.Nodes[static_cast<size_t>(t.Top.at(i))];
}
// The pointers lead into the tree's Nodes, in the order of the node's Children, so the tree must
// be kept in a variable for as long as they are used.
std::vector<const TreeNode*> ChildrenOf(const Tree& t, const TreeNode& n) {
  std::vector<const TreeNode*> out;
  for (int c : n.Children) out.push_back(&t.Nodes[static_cast<size_t>(c)]);
  return out;
}

// Each call makes a new entry object, even for the same rates. The announcement test needs this to
// tell a second outcome from the same one drawn twice. A failure is a non-empty error, with the
// rates left at their defaults.
void SetEntry(AppState& s, const std::string& error, ExchangeRates rates = {}) {
  auto e = std::make_shared<CantorEntry>();
  e->URL = Offices().KwadratUrl;
  e->Rate = rates;
  e->Error = error;
  s.Vault->LastEntry = e;
}

// Keeps the order of the diff, which the tests below compare element by element.
std::vector<Change> Of(const std::vector<Change>& all, ChangeKind kind) {
  std::vector<Change> out;
  for (const Change& c : all)
    if (c.Kind == kind) out.push_back(c);
  return out;
}

TEST(AccessibleTree, NamesTheScreenInItsOrderWithTheGroupsStatesAndRectanglesOfTheButtons) {
  AppState s;
  toolkit::Ops ops;
  const Tree t = Described(s, 1.5f, &ops);
  const LanguageTable& en = LanguageOf("EN");
  // Stops the test here if the count differs, since the code below reads positions 0 to 5:
  // languages, currencies, title, subtitle, offices and outcome panel.
  ASSERT_EQ(t.Top.size(), 6u);

  const TreeNode& languages = Top(t, 0);
  EXPECT_EQ(languages.Node.Role, AccessibleRole::Group);
  EXPECT_EQ(languages.Node.Name, TextOf(en, "languageLabel"));
  const auto langs = ChildrenOf(t, languages);
  ASSERT_EQ(langs.size(), kLanguages.size());
  for (size_t i = 0; i < langs.size(); ++i) {
    const LanguageFacts& l = kLanguages[i];
    const bool chosen = l.Code == s.Language;
    EXPECT_EQ(langs[i]->Node.Role, AccessibleRole::RadioButton);
    // The chosen one wears its flag over its code: its language's name says it instead.
    EXPECT_EQ(langs[i]->Node.Name,
              chosen ? TextOf(LanguageOf(l.Code), "languageName") : std::string(l.Code));
    EXPECT_EQ((langs[i]->Node.States & state::kChecked) != 0, chosen) << l.Code;
    // The click target is compared by address, so the tree has to come from this very AppState and
    // not from a copy of it.
    EXPECT_EQ(langs[i]->Node.Click, &l.Button(s));
    // The node's rectangle is the button's input area.
    const auto area = ravo::testing::Area(ops, l.Button(s)).value();
    // The node stores a corner and a size, the area two corners, so the far edges are compared as
    // X + W and Y + H.
    EXPECT_EQ(langs[i]->X, area.X0);
    EXPECT_EQ(langs[i]->Y, area.Y0);
    EXPECT_EQ(langs[i]->X + langs[i]->W, area.X1);
    EXPECT_EQ(langs[i]->Y + langs[i]->H, area.Y1);
  }

  const TreeNode& currencies = Top(t, 1);
  EXPECT_EQ(currencies.Node.Name, TextOf(en, "currencyLabel"));
  const auto curs = ChildrenOf(t, currencies);
  ASSERT_EQ(curs.size(), kCurrencies.size());
  for (size_t i = 0; i < curs.size(); ++i) {
    EXPECT_EQ(curs[i]->Node.Role, AccessibleRole::RadioButton);
    EXPECT_EQ(curs[i]->Node.Name, kCurrencies[i].Label);
    EXPECT_EQ((curs[i]->Node.States & state::kChecked) != 0, kCurrencies[i].Code == s.Currency);
  }

  EXPECT_EQ(Top(t, 2).Node.Role, AccessibleRole::Heading);
  EXPECT_EQ(Top(t, 2).Node.Name, TextOf(en, "title"));
  EXPECT_EQ(Top(t, 2).Node.Level, 1);
  EXPECT_EQ(Top(t, 3).Node.Role, AccessibleRole::Label);
  EXPECT_EQ(Top(t, 3).Node.Name, TextOf(en, "subtitle"));

  const TreeNode& offices = Top(t, 4);
  EXPECT_EQ(offices.Node.Name, TextOf(en, "officesLabel"));
  const auto buttons = ChildrenOf(t, offices);
  ASSERT_EQ(buttons.size(), kOfficeButtons.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i]->Node.Role, AccessibleRole::PushButton);
    EXPECT_EQ(buttons[i]->Node.Name, kOfficeButtons[i].Label);
    // Compares the whole mask, where the checks above test a single bit, so a button with one more
    // state fails too.
    EXPECT_EQ(buttons[i]->Node.States, state::kFocusable) << "none focused, none selected";
    EXPECT_TRUE(buttons[i]->Children.empty()) << "a button's text is its name, no label inside";
  }

  const TreeNode& panel = Top(t, 5);
  EXPECT_EQ(panel.Node.Role, AccessibleRole::Status);
  EXPECT_TRUE(panel.Children.empty()) << "no outcome yet";
}

TEST(AccessibleTree, AFrameThatIsNotDescribedRecordsNothing) {
  AppState s;
  const ravo::testing::Frame f = ravo::testing::LayDefault(s, 1);
  EXPECT_TRUE(f.Ops.Nodes.empty());
  EXPECT_TRUE(ravo::testing::All<toolkit::OpAccessible>(f.Ops).empty());
  EXPECT_TRUE(BuildTree(f.Ops).Nodes.empty());
}

TEST(AccessibleTree, ALanguageClickRenamesEveryButtonAndLabelInOneFrame) {
  AppState s;
  const Tree before = Described(s);
  // Setting the field stands in for the click; no input event is routed here.
  s.Language = "PL";
  const Tree after = Described(s);
  const std::vector<Change> changes = Diff(before, after);
  EXPECT_TRUE(Of(changes, ChangeKind::Children).empty()) << "the same nodes, renamed";
  std::vector<std::string> names;
  for (const Change& c : Of(changes, ChangeKind::Name)) names.push_back(c.Text);
  const LanguageTable& pl = LanguageOf("PL");
  // In tree order: EN falls back to its code as it loses the choice, while PL goes from its code
  // to its language's name. The title is not among them, so its name has to be the same in both
  // languages.
  const std::vector<std::string> want = {TextOf(pl, "languageLabel"), "EN",
                                         TextOf(pl, "languageName"),  TextOf(pl, "currencyLabel"),
                                         TextOf(pl, "subtitle"),      TextOf(pl, "officesLabel")};
  EXPECT_EQ(names, want);
  // The radio buttons change their checked state, and the subtitle's text is replaced whole.
  const std::vector<Change> states = Of(changes, ChangeKind::State);
  // Tree order again: EN, the first button, is unchecked before PL is checked.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].State, state::kChecked);
  EXPECT_FALSE(states[0].On);
  EXPECT_TRUE(states[1].On);
  const std::vector<Change> texts = Of(changes, ChangeKind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Old, TextOf(LanguageOf("EN"), "subtitle"));
  EXPECT_EQ(texts[0].Text, TextOf(pl, "subtitle"));
}

TEST(AccessibleTree, AFetchMakesTheOfficesBusyAndItsOutcomeIsAnnouncedOnce) {
  AppState s;
  const Tree start = Described(s);
  // The loading state is set by hand and no request is made, so each step of the fetch is one
  // described frame.
  s.IsLoading = true;
  s.SelectedCantor = "kwadrat";
  const Tree loading = Described(s);
  const TreeNode& offices = Top(loading, 4);
  EXPECT_TRUE(offices.Node.States & state::kBusy);
  const auto bars = ChildrenOf(loading, offices);
  ASSERT_EQ(bars.size(), kOfficeButtons.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    EXPECT_EQ(bars[i]->Node.Role, AccessibleRole::ProgressBar);
    EXPECT_EQ(bars[i]->Node.Name, kOfficeButtons[i].Label);
  }
  const std::vector<Change> toLoading = Diff(start, loading);
  // Swapping all the buttons for progress bars counts as one change of children, not one for each
  // office.
  EXPECT_EQ(Of(toLoading, ChangeKind::Children).size(), 1u);
  EXPECT_TRUE(Of(toLoading, ChangeKind::Announce).empty());

  s.IsLoading = false;
  SetEntry(s, "", {"4.2630", "4.3130"});
  const Tree done = Described(s);
  // Kept for the failure below too, where the buy line is the text that gets replaced.
  const PanelText lines = PanelTextOf(*s.Vault->LastEntry, "EN");
  const std::vector<Change> finished = Diff(loading, done);
  const std::vector<Change> said = Of(finished, ChangeKind::Announce);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].Text, lines.BuyLine + ", " + lines.SellLine);
  // The literal pins the wording and the number format, which the comparison with PanelTextOf
  // alone would not: "4.2630" is read out as 4.263, without its last zero.
  EXPECT_EQ(said[0].Text, "Buy: 4.263 PLN, Sell: 4.313 PLN");
  const auto selected = ChildrenOf(done, Top(done, 4))[1];
  EXPECT_TRUE(selected->Node.States & state::kSelected);

  // Drawn again, the same outcome says nothing; a new one with the same rates does, and so does
  // a failure, from the same label.
  EXPECT_TRUE(Of(Diff(done, Described(s)), ChangeKind::Announce).empty());
  SetEntry(s, "", {"4.2630", "4.3130"});
  const Tree again = Described(s);
  EXPECT_EQ(Of(Diff(done, again), ChangeKind::Announce).size(), 1u);
  SetEntry(s, "the office did not answer");
  const Tree failed = Described(s);
  const std::vector<Change> failure = Diff(again, failed);
  ASSERT_EQ(Of(failure, ChangeKind::Announce).size(), 1u);
  EXPECT_EQ(Of(failure, ChangeKind::Announce)[0].Text,
            PanelTextOf(*s.Vault->LastEntry, "EN").FailureLine);
  const std::vector<Change> texts = Of(failure, ChangeKind::Text);
  ASSERT_EQ(texts.size(), 1u);
  // The old text shows that the failure line took the place of the buy line in an existing node.
  EXPECT_EQ(texts[0].Old, lines.BuyLine);
}

TEST(AccessibleTree, TheFocusMovesFromNodeToNodeTheLosingOneFirst) {
  AppState s;
  s.EnButton.Focused = true;
  const Tree before = Described(s);
  s.EnButton.Focused = false;
  s.PlButton.Focused = true;
  const Tree after = Described(s);
  const std::vector<Change> changes = Diff(before, after);
  ASSERT_EQ(changes.size(), 3u);
  // One id is taken from the earlier tree and the other from the later one, yet both must match
  // the same diff: a node keeps its id from frame to frame.
  const uint64_t en = ChildrenOf(before, Top(before, 0))[0]->Id;
  const uint64_t pl = ChildrenOf(after, Top(after, 0))[1]->Id;
  EXPECT_EQ(changes[0], (Change{ChangeKind::State, en, state::kFocused, false}));
  EXPECT_EQ(changes[1], (Change{ChangeKind::State, pl, state::kFocused, true}));
  EXPECT_EQ(changes[2], (Change{ChangeKind::Focus, pl}));
  // PL still has the focus here, but a diff reports only what differs between two trees, so a tree
  // against itself gives nothing.
  EXPECT_TRUE(Diff(after, after).empty());
}

}  // namespace
}  // namespace ravo::utilities
