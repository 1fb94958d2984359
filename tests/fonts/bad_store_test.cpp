// The program built with stores that cannot serve its fonts. The collection fails with the
// parser's text (a Kanit file that is not a font); the real program, run on a private X
// display, writes the failure as one fatal log entry, shows it in a box beside its window and
// exits with status 1 when the box is closed, before it draws a frame (also for a store that
// lacks Rubik Scribble, whose failure text spans two lines).
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ravo/main/fonts.h"
#include "support/dialogs.h"
#include "support/window_kit.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;

constexpr char kParseFailure[] =
    "Failed to parse font: the data ends before a font's tables do: it is cut short or not a "
    "font";

TEST(NotAFontStore, CollectionReturnsTheParsersFailure) {
  const auto r = ravo::main::loadFontCollection();
  ASSERT_FALSE(r.Ok());
  EXPECT_TRUE(r.Value.empty());
  EXPECT_EQ(r.Error->Text, kParseFailure);
}

TEST(BadStores, ProgramLogsTheFailureAndExits1) {
  const struct {
    const char* Exe;
    std::string Logged;  // after the time stamp
    int BoxLines;        // the box's lines of text, the longer broken at 100 characters
  } cases[] = {
      {RAVO_NOT_A_FONT_EXE, std::string(kParseFailure) + "\n", 1},
      {RAVO_NO_RUBIK_EXE,
       "Error reading font: \nFailed to read font file at path: "
       "'fonts/RubikScribble-Regular.ttf': no such file in the embedded font store\n",
       3},
  };
  Xvfb x = StartXvfb();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Exe);
    GuiProcess p = StartGuiProcess({c.Exe}, x);
    // The box, not the window of the same title.
    const std::optional<WindowInfo> box = FindDialog(x, "Ravo", 20s);
    ASSERT_TRUE(box) << ReadStderr(p);
    // Mapped first, drawn when the server says it is exposed.
    const Capture shown = CaptureWhen(
        x, *box, [&](const Capture& s) { return WritingOf(s).Lines == c.BoxLines + 1; }, 5s);
    EXPECT_EQ(WritingOf(shown).Lines, c.BoxLines + 1) << "and the button's label";
    CloseWindow(x, *box);
    const std::optional<int> status = devkit::Wait(p.Proc, 30s);
    devkit::Stop(p.Proc, SIGKILL);
    ASSERT_TRUE(status) << "the program did not exit";
    EXPECT_EQ(*status, 1);
    // One entry: the time stamp, the failure's text, a line end; nothing from a frame loop.
    const std::string err = ReadStderr(p);
    const size_t stamp = std::string_view("2026/12/16 03:07:20 ").size();
    EXPECT_TRUE(std::regex_match(
        err.substr(0, stamp), std::regex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ")))
        << err;
    EXPECT_EQ(err.size() > stamp ? err.substr(stamp) : "", c.Logged);
    EndGuiProcess(p);
  }
  StopXvfb(x);
}

}  // namespace
}  // namespace ravo::testing
