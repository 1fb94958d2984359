// The real program under a private Xvfb whose server ends under it: the window is taken away,
// and the program says so in one fatal line and exits with status 1, whether it sits idle or
// draws frame after frame while a fetch runs.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>

#include "devkit/process.h"
#include "support/raw_server.h"
#include "support/screen.h"
#include "support/wait.h"
#include "support/window_kit.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;

TEST(LostDisplay, TheEndOfTheXServerIsOneFatalLineAndStatusOne) {
  ravo::utilities::AppState layout;
  const auto tadek = Area(LayDefault(layout, 1).Ops, layout.TadekButton);
  ASSERT_TRUE(tadek);
  struct Case {
    const char* Name;
    bool Fetching;  // a fetch keeps the loading bars moving: a frame at every refresh
    int Signal;
  };
  for (const Case& c : {Case{"idle, the server stopped", false, SIGTERM},
                        Case{"drawing, the server killed", true, SIGKILL}}) {
    SCOPED_TRACE(c.Name);
    auto silent = StartRawServer([](RawServer& s, int) { WaitWhileRunning(s, 60s); });
    Session s({RAVO_BINARY}, {"RAVO_TADEK_HOST=127.0.0.1:" + std::to_string(silent->Port)});
    const auto w = FindWindow(s.X, "Ravo", 10s);
    ASSERT_TRUE(w) << ReadStderr(s.App);
    ASSERT_TRUE(WaitFor(
        [&] {
          return Near(PixelOf(s.X, *w, 2, 2), {100, 100, 0, 255}, 8);
        },
        10s))
        << "the first frame";
    if (c.Fetching) {
      ClickAt(s.X, *w, (tadek->X0 + tadek->X1) / 2, (tadek->Y0 + tadek->Y1) / 2);
      ASSERT_TRUE(WaitFor([&] { return silent->Accepted.load() > 0; }, 10s)) << "the fetch";
    }

    devkit::Stop(s.X.Server, c.Signal);
    EXPECT_EQ(devkit::Wait(s.App.Proc, 20s), 1);
    const std::string out = ReadStderr(s.App);
    const std::regex line("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} " +
                          std::string("lost the connection to the display \"") + s.X.Display +
                          "\"\n");
    EXPECT_TRUE(std::regex_match(out, line)) << out;
    StopRawServer(*silent);
  }
}

}  // namespace
}  // namespace ravo::testing
