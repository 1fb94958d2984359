// The error box on a display whose connection broke under the program: SDL raises the window
// that has the keyboard around a box, through that connection, and Xlib ends the process from
// inside such a call on a broken one. The box is then not tried, and the caller goes on.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/clock.h"
#include "support/window_kit.h"
#include "toolkit/message_box.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;

// Opens an SDL window on `x`, waits for it to have the keyboard, then ends the X server and
// asks for a box. Ends the process with 3 when a box was shown, 4 when none was.
[[noreturn]] void BoxAfterTheServerEnds(Xvfb& x) {
  setenv("DISPLAY", x.Display.c_str(), 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) std::_Exit(10);
  SDL_Window* w = SDL_CreateWindow("Ravo", 0, 0, 200, 100, SDL_WINDOW_SHOWN);
  if (!w) std::_Exit(11);
  SDL_RaiseWindow(w);
  const auto until = base::Clock::now() + 10s;
  while (SDL_GetKeyboardFocus() != w) {
    if (base::Clock::now() > until) std::_Exit(12);
    SDL_PumpEvents();
    std::this_thread::sleep_for(10ms);
  }
  kill(x.Server.Pid, SIGKILL);
  // The server's end of the connection closes when the kernel has reaped its sockets.
  std::this_thread::sleep_for(300ms);
  // The box process would show one (true): it must not even be started.
  std::_Exit(toolkit::ShowErrorBox("Ravo", "the box", {"/bin/true", {"true"}}) ? 3 : 4);
}

TEST(ErrorBoxDeathTest, IsNotTriedOnABrokenConnectionAndTheCallerGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Xvfb x = StartXvfb(640, 480);
  EXPECT_EXIT(BoxAfterTheServerEnds(x), ::testing::ExitedWithCode(4), "");
  StopXvfb(x);
}

}  // namespace
}  // namespace ravo::testing
