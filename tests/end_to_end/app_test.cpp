// The real program under a private Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "devkit/process.h"
#include "support/dialogs.h"
#include "support/wait.h"
#include "support/window_kit.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;

TEST(App, OpensRavoAtTheRightSizePaintsTheGradientAndClosesWithStatusZero) {
  Session s({RAVO_BINARY});
  const Xvfb& x = s.X;
  GuiProcess& app = s.App;
  const auto w = FindWindow(x, "Ravo", 10s);
  ASSERT_TRUE(w) << ReadStderr(app);
  EXPECT_EQ(w->Width, 1000);
  EXPECT_EQ(w->Height, 1000);

  const toolkit::Color bottom{18, 18, 18, 255};
  const Capture c = CaptureWhen(
      x, *w, [&](const Capture& c) { return c.Width && c.At(500, 999) == bottom; }, 10s);
  ASSERT_EQ(c.Width, 1000);
  EXPECT_TRUE(Near(c.At(3, 0), {100, 100, 0, 255})) << "top row: Accent4";
  EXPECT_EQ(c.At(3, 600), bottom) << "below the second stop, at half height";
  EXPECT_EQ(c.At(999, 750), bottom);
  const toolkit::Color quarter = c.At(3, 250);
  EXPECT_GT(quarter.R, 50);
  EXPECT_LT(quarter.R, 100);
  EXPECT_EQ(quarter.R, quarter.G);
  EXPECT_LT(quarter.B, quarter.R);

  const auto start = base::Clock::now();
  CloseWindow(x, *w);
  const std::optional<int> status = devkit::Wait(app.Proc, 5s);
  EXPECT_EQ(status, 0) << ReadStderr(app);
  EXPECT_LT(base::Clock::now() - start, 2s);
  EXPECT_EQ(ReadStderr(app), "");
}

TEST(App, CtrlQAndCtrlWCloseTheWindowWithStatusZero) {
  for (const char* keys : {"ctrl+q", "ctrl+w"}) {
    SCOPED_TRACE(keys);
    Session s({RAVO_BINARY});
    const auto w = FindWindow(s.X, "Ravo", 10s);
    ASSERT_TRUE(w) << ReadStderr(s.App);
    // Keys reach the window once it is drawn: wait for the first frame.
    CaptureWhen(
        s.X, *w,
        [](const Capture& c) {
          return c.Width && Near(c.At(3, 0), {100, 100, 0, 255});
        },
        10s);
    PressKeys(s.X, {"q", "w", "shift+q"});
    EXPECT_EQ(devkit::Wait(s.App.Proc, 300ms), std::nullopt) << "plain keys close nothing";
    PressKeys(s.X, {keys});
    EXPECT_EQ(devkit::Wait(s.App.Proc, 5s), 0) << ReadStderr(s.App);
    EXPECT_EQ(ReadStderr(s.App), "");
  }
}

// The program started without a private Xvfb, its environment changed (`unset` names removed,
// `env` NAME=value set), its standard error in a file.
GuiProcess StartWithout(const std::vector<std::string>& unset, const std::vector<std::string>& env,
                        const std::string& out) {
  devkit::Launch launch;
  launch.Argv = {RAVO_BINARY};
  launch.Env = env;
  launch.Unset = unset;
  launch.Out = devkit::Sink::File;
  launch.OutFile = out;
  return GuiProcess{devkit::Start(launch), out};
}

TEST(App, WithoutADisplayStopsAtOnceWithAFatalLineAndStatusOne) {
  const std::string dir = devkit::MakeTempDir("ravo-no-display-");
  // An empty runtime folder: no Wayland socket to find by default, and nothing to warn about.
  const std::string runtime = "XDG_RUNTIME_DIR=" + dir;
  struct Case {
    std::vector<std::string> Unset, Env;
    std::string Line;
  };
  const Case cases[] = {
      {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
       {},
       "cannot open the window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
      {{"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
       {"DISPLAY=:59999", runtime},
       "cannot open the window: no display answers (DISPLAY \":59999\", WAYLAND_DISPLAY not set)"},
      {{"DISPLAY", "SDL_VIDEODRIVER"},
       {"WAYLAND_DISPLAY=ravo-none", runtime},
       "cannot open the window: no display answers (DISPLAY not set, WAYLAND_DISPLAY "
       "\"ravo-none\")"},
  };
  const std::regex stamp("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ");
  // With zenity on the PATH and without it: no box is tried, so nothing but the program's own
  // line reaches standard error (zenity added "cannot open display").
  for (const bool zenity : {true, false}) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::to_string(i) + (zenity ? " with zenity" : " without zenity"));
      std::vector<std::string> env = cases[i].Env;
      if (!zenity) env.emplace_back(kPathWithoutZenity);
      GuiProcess app = StartWithout(cases[i].Unset, env, dir + "/out" + std::to_string(i));
      const std::optional<int> status = devkit::Wait(app.Proc, 10s);
      devkit::Stop(app.Proc, SIGKILL);
      EXPECT_EQ(status, 1);
      const std::string out = ReadStderr(app);
      ASSERT_GT(out.size(), 20u) << out;
      EXPECT_TRUE(std::regex_match(out.substr(0, 20), stamp)) << out;
      EXPECT_EQ(out.substr(20), cases[i].Line + "\n");
    }
  }

  // An X server that answers but refuses the program: what it refused is said.
  const std::string authority = dir + "/xauthority";
  // One record: any host, any display, MIT-MAGIC-COOKIE-1, 16 bytes.
  devkit::WriteFile(authority, std::string("\xff\xff\0\0\0\0\0\x12", 8) + "MIT-MAGIC-COOKIE-1" +
                                   std::string("\0\x10", 2) + std::string(16, '\x42'));
  base::Result<Xvfb> guarded = devkit::StartXvfb(640, 480, 24, authority);
  ASSERT_TRUE(guarded.Ok()) << guarded.Error->Text;
  GuiProcess refused =
      StartWithout({"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"},
                   {"DISPLAY=" + guarded.Value.Display, "HOME=" + dir, runtime}, dir + "/refused");
  EXPECT_EQ(devkit::Wait(refused.Proc, 10s), 1);
  const std::string said = ReadStderr(refused);
  EXPECT_NE(said.find("cannot open the window: the X server of DISPLAY \"" + guarded.Value.Display +
                      "\" refused the connection: Authorization required"),
            std::string::npos)
      << said;
  devkit::StopXvfb(guarded.Value);

  // A driver of no display that SDL_VIDEODRIVER names is the user's choice: the program runs.
  GuiProcess chosen =
      StartWithout({"DISPLAY", "WAYLAND_DISPLAY"}, {"SDL_VIDEODRIVER=offscreen"}, dir + "/chosen");
  EXPECT_EQ(devkit::Wait(chosen.Proc, 2s), std::nullopt) << ReadStderr(chosen);
  devkit::Stop(chosen.Proc, SIGKILL);
  devkit::RemoveTree(dir);
}

// Started from a desktop menu nobody reads standard error: a failure at start is shown in a
// box titled "Ravo" too, and the program ends with status 1 when the box is closed.
TEST(App, AFailureAtStartIsShownInABoxUntilItIsClosed) {
  const std::string dir = devkit::MakeTempDir("ravo-box-");
  std::filesystem::create_directories(dir + "/ravo");
  const std::string text = dir +
                           "/ravo/offices.conf:2: RAVO_TADEK_HOST: \"tadek.example/x\" is "
                           "not a host name or address with an optional port";
  devkit::WriteFile(dir + "/ravo/offices.conf", "# hosts\nRAVO_TADEK_HOST=tadek.example/x\n");
  Session s({RAVO_BINARY}, {"XDG_CONFIG_HOME=" + dir});
  const auto box = FindDialog(s.X, "Ravo", 10s);
  ASSERT_TRUE(box) << ReadStderr(s.App);
  // The text is shown, broken at a blank into lines of at most 100 characters (two here, the
  // first of more than 80) above the button's label, as wide as such a line.
  ASSERT_GT(text.size(), 100u);
  // Mapped first, drawn when the server says it is exposed.
  const Writing shown = WritingOf(CaptureWhen(
      s.X, *box, [](const Capture& c) { return WritingOf(c).Lines == 3; }, 5s));
  EXPECT_EQ(shown.Lines, 3) << "two lines of text and the button's label";
  EXPECT_GT(shown.WidestLine, 5 * 80);
  EXPECT_LT(shown.WidestLine, 12 * 100);
  EXPECT_EQ(devkit::Wait(s.App.Proc, 500ms), std::nullopt) << "the box waits for the person";
  // The line is on standard error already.
  EXPECT_NE(ReadStderr(s.App).find(" " + text + "\n"), std::string::npos) << ReadStderr(s.App);

  CloseWindow(s.X, *box);
  EXPECT_EQ(devkit::Wait(s.App.Proc, 5s), 1);
  const std::string err = ReadStderr(s.App);
  ASSERT_GT(err.size(), 20u) << err;
  EXPECT_EQ(err.substr(20), text + "\n");
  devkit::RemoveTree(dir);
}

// The box is shown by a process of its own, which ends with the program, whatever ends that.
TEST(App, TheBoxEndsWithTheProgram) {
  const FailingSettings settings = MakeFailingSettings("ravo-box-end-");
  for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
    SCOPED_TRACE(signal);
    Session s({RAVO_BINARY}, {"XDG_CONFIG_HOME=" + settings.Dir, settings.Mark});
    ASSERT_TRUE(FindDialog(s.X, "Ravo", 10s)) << ReadStderr(s.App);
    EXPECT_GE(BoxProcesses(settings.Mark), 1) << "the box's process";
    EXPECT_EQ(devkit::Stop(s.App.Proc, signal), 128 + signal);
    EXPECT_TRUE(WaitFor([&] { return BoxProcesses(settings.Mark) == 0; }, 5s))
        << "a box left behind";
    EXPECT_FALSE(FindDialog(s.X, "Ravo", 0ms)) << "a box on the screen";
  }
  devkit::RemoveTree(settings.Dir);
}

// Help and the version answer on standard output without a window (there is no display to
// open one on); anything else is a usage error.
TEST(App, HelpVersionAndUsageErrorsAnswerWithoutAWindow) {
  const std::string dir = devkit::MakeTempDir("ravo-options-");
  const std::string usage = "usage: ravo [-h | --help | -V | --version]\n";
  const struct {
    std::vector<std::string> Args;
    int Status;
    std::string OutStart, Err;
  } cases[] = {
      {{"--help"}, 0, usage + "\nShows in a window", ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, "ravo " RAVO_VERSION "\n", ""},
      {{"-V"}, 0, "ravo " RAVO_VERSION "\n", ""},
      {{"--frob"}, 2, "", "ravo: unknown option --frob\n" + usage},
      {{"-\x1b[2J"}, 2, "", "ravo: unknown option -\\x1b[2J\n" + usage},
      {{"--help", "offices"}, 2, "", "ravo: unexpected argument offices\n" + usage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[0]);
    devkit::Launch launch;
    launch.Argv = {RAVO_BINARY};
    launch.Argv.insert(launch.Argv.end(), c.Args.begin(), c.Args.end());
    launch.Unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    launch.Out = devkit::Sink::File;
    launch.OutFile = dir + "/out";
    launch.Err = devkit::Sink::File;
    launch.ErrFile = dir + "/err";
    EXPECT_EQ(devkit::RunToEnd(launch, 10s), c.Status);
    const std::string out = devkit::ReadFile(dir + "/out");
    EXPECT_EQ(c.OutStart.empty() ? out : out.substr(0, c.OutStart.size()), c.OutStart) << out;
    EXPECT_EQ(devkit::ReadFile(dir + "/err"), c.Err);
  }
  devkit::RemoveTree(dir);
}

}  // namespace
}  // namespace ravo::testing
