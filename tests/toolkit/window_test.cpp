// The SDL2 window under a private Xvfb, driven in-process: the entry thread runs the window's
// main loop, as in the program, and the tests run on a second thread in the frame loop's place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>
#include <thread>

#include "devkit/process.h"
#include "support/wait.h"
#include "support/window_kit.h"
#include "toolkit/window.h"

namespace {

using namespace ravo::testing;

Xvfb gX;
toolkit::Window* gWindow = nullptr;
constexpr char kTitle[] = "Window test";

toolkit::FrameEvent NextFrame() {
  for (;;) {
    toolkit::WindowEvent e = toolkit::NextEvent(*gWindow);
    if (auto* f = std::get_if<toolkit::FrameEvent>(&e)) return std::move(*f);
    ADD_FAILURE() << "unexpected destroy event";
  }
}

void SubmitFill(const toolkit::FrameEvent& f, toolkit::Color c) {
  toolkit::Ops ops;
  toolkit::LayoutContext ctx = toolkit::NewContext(*gWindow, ops, f);
  toolkit::Add(*ctx.O, toolkit::OpFillRect{0, 0, f.Width, f.Height, c});
  toolkit::Submit(*gWindow, ops);
}

TEST(Window, FirstFrameHasTheRequestedSizeAndItsPixelsReachTheScreen) {
  const toolkit::FrameEvent f = NextFrame();
  EXPECT_EQ(f.Width, 300);
  EXPECT_EQ(f.Height, 200);
  EXPECT_EQ(f.M.PxPerDp, 1.0f) << "Xvfb reports no DPI: 96 dpi applies";
  EXPECT_EQ(f.M.PxPerSp, 1.0f);
  SubmitFill(f, {10, 200, 30, 255});

  const auto w = FindWindow(gX, kTitle, std::chrono::seconds(5));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Width, 300);
  EXPECT_EQ(w->Height, 200);
  const Capture c = CaptureWhen(
      gX, *w, [](const Capture& c) { return c.Width && c.At(5, 5).G == 200; },
      std::chrono::seconds(5));
  ASSERT_EQ(c.Width, 300);
  EXPECT_EQ(c.At(5, 5), (toolkit::Color{10, 200, 30, 255}));
  EXPECT_EQ(c.At(299, 199), (toolkit::Color{10, 200, 30, 255}));
}

TEST(Window, AFrameRequestFromAnotherThreadProducesAFrame) {
  std::thread([] { toolkit::Invalidate(*gWindow); }).join();
  const toolkit::FrameEvent f = NextFrame();
  EXPECT_EQ(f.Width, 300);
  SubmitFill(f, {200, 0, 0, 255});
  const auto w = FindWindow(gX, kTitle, std::chrono::seconds(5));
  ASSERT_TRUE(w);
  const Capture c = CaptureWhen(
      gX, *w, [](const Capture& c) { return c.Width && c.At(5, 5).R == 200; },
      std::chrono::seconds(5));
  EXPECT_EQ(c.At(150, 100), (toolkit::Color{200, 0, 0, 255}));
}

TEST(Window, AClickArrivesWithTheNextFrameAndReachesTheButtonUnderIt) {
  const auto w = FindWindow(gX, kTitle, std::chrono::seconds(5));
  ASSERT_TRUE(w);
  // The window keeps pointers to the clicked and the focused button for the frames that follow,
  // which later tests draw: the button lives as long as the window.
  static toolkit::ClickState button;
  // Register the button in a frame, then click it.
  std::thread([] { toolkit::Invalidate(*gWindow); }).join();
  {
    const toolkit::FrameEvent f = NextFrame();
    toolkit::Ops ops;
    toolkit::LayoutContext ctx = toolkit::NewContext(*gWindow, ops, f);
    toolkit::Add(*ctx.O, toolkit::OpFillRect{0, 0, f.Width, f.Height, {0, 0, 0, 255}});
    toolkit::Add(*ctx.O, toolkit::OpInputArea{&button, 100, 50, 200, 100});
    toolkit::Submit(*gWindow, ops);
  }
  ClickAt(gX, *w, 150, 70);
  bool released = false;
  for (int i = 0; i < 20 && !released; ++i) {
    const toolkit::FrameEvent f = NextFrame();
    toolkit::Ops ops;
    toolkit::LayoutContext ctx = toolkit::NewContext(*gWindow, ops, f);
    for (const toolkit::InputEvent& e : f.Input)
      released = released || e.K == toolkit::InputEvent::Kind::PointerRelease;
    toolkit::Add(*ctx.O, toolkit::OpInputArea{&button, 100, 50, 200, 100});
    toolkit::Submit(*gWindow, ops);
  }
  ASSERT_TRUE(released);
  EXPECT_TRUE(toolkit::PollClick(button));
  EXPECT_TRUE(button.Focused);
  ASSERT_EQ(button.Presses.size(), 1u);
  EXPECT_EQ(button.Presses[0].Pos.X, 50);
  EXPECT_EQ(button.Presses[0].Pos.Y, 20);
}

// Frames are drawn straight into the window surface (or, on a display whose pixels have another
// layout, into an image copied to it). A resize while a frame is drawn makes SDL replace the
// surface: the frame drawn for the old size must not land in freed memory, and the window must
// get a frame of its new size.
TEST(Window, AFrameDrawnWhileTheWindowIsResizedIsFollowedByOneOfTheNewSize) {
  const auto w = FindWindow(gX, kTitle, std::chrono::seconds(5));
  ASSERT_TRUE(w);
  std::thread([] { toolkit::Invalidate(*gWindow); }).join();
  const toolkit::FrameEvent stale = NextFrame();
  ASSERT_EQ(
      ravo::devkit::RunCommand({"xdotool", "windowsize", std::to_string(w->Id), "360", "240"}), 0);
  std::optional<WindowInfo> resized;
  WaitFor(
      [&] {
        resized = FindWindow(gX, kTitle, std::chrono::seconds(5));
        return resized && resized->Width == 360 && resized->Height == 240;
      },
      std::chrono::seconds(5));
  ASSERT_TRUE(resized && resized->Width == 360) << "the X server did not resize the window";
  // Give the window's thread time to see the resize before the old frame comes back.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  SubmitFill(stale, {255, 0, 0, 255});

  bool drawnAtNewSize = false;
  for (int i = 0; i < 20 && !drawnAtNewSize; ++i) {
    const toolkit::FrameEvent f = NextFrame();
    drawnAtNewSize = f.Width == 360 && f.Height == 240;
    SubmitFill(f, drawnAtNewSize ? toolkit::Color{0, 0, 255, 255} : toolkit::Color{255, 0, 0, 255});
  }
  ASSERT_TRUE(drawnAtNewSize);
  // Blue, not red: on a 16-bit display the capture holds the channels' own bits.
  auto blue = [](toolkit::Color p) { return p.B > 0 && p.R == 0 && p.G == 0; };
  const Capture c = CaptureWhen(
      gX, *resized, [&](const Capture& c) { return c.Width == 360 && blue(c.At(359, 239)); },
      std::chrono::seconds(5));
  ASSERT_EQ(c.Width, 360);
  EXPECT_TRUE(blue(c.At(0, 0)));
  EXPECT_TRUE(blue(c.At(359, 239)));
}

TEST(Window, AMinimumSizeGrowsTheWindowWithinTheScreenAndNoFurther) {
  // The 1280 × 1100 screen keeps room for a title bar and borders until a window manager tells
  // their size (under Xvfb none does).
  struct Case {
    int MinW, MinH;
    int WantW, WantH;
  };
  const Case cases[] = {{400, 300, 400, 300}, {1200, 1000, 1200, 1000}, {5000, 5000, 1272, 1056}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.MinW);
    toolkit::SetMinimumSize(*gWindow, c.MinW, c.MinH);
    std::optional<WindowInfo> w;
    auto onScreen = [&] {
      return w->X >= 0 && w->Y >= 0 && w->X + w->Width <= 1280 && w->Y + w->Height <= 1100;
    };
    // The window manager's part (here the X server's) follows the requests a moment later.
    WaitFor(
        [&] {
          w = FindWindow(gX, kTitle, std::chrono::seconds(5));
          return w && w->Width == c.WantW && w->Height == c.WantH && onScreen();
        },
        std::chrono::seconds(5));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Width, c.WantW);
    EXPECT_EQ(w->Height, c.WantH);
    EXPECT_TRUE(onScreen()) << "moved back onto the screen: " << w->X << "," << w->Y;
    const std::optional<MinimumSize> min = MinimumSizeOf(gX, *w);
    ASSERT_TRUE(min);
    EXPECT_EQ(min->Width, c.WantW);
    EXPECT_EQ(min->Height, c.WantH);
  }
}

TEST(Window, ClosingTheWindowGivesADestroyEventWithoutFailure) {
  const auto w = FindWindow(gX, kTitle, std::chrono::seconds(5));
  ASSERT_TRUE(w);
  CloseWindow(gX, *w);
  for (;;) {
    toolkit::WindowEvent e = toolkit::NextEvent(*gWindow);
    if (auto* d = std::get_if<toolkit::DestroyEvent>(&e)) {
      EXPECT_FALSE(d->Error);
      return;
    }
    toolkit::Ops ops;
    toolkit::NewContext(*gWindow, ops, std::get<toolkit::FrameEvent>(e));
    toolkit::Submit(*gWindow, ops);
  }
}

}  // namespace

// --depth=16 runs the tests on a display of 16-bit pixels, whose window surface cairo cannot
// draw on.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const bool shallow = argc > 1 && std::string_view(argv[1]) == "--depth=16";
  gX = StartXvfb(1280, 1100, shallow ? 16 : 24);
  setenv("DISPLAY", gX.Display.c_str(), 1);
  const base::Result<toolkit::Window*> created = toolkit::NewWindow();
  gWindow = created.Value;
  if (!created.Ok()) {
    std::fprintf(stderr, "%s\n", created.Error->Text.c_str());
    StopXvfb(gX);
    return 1;
  }
  toolkit::SetOptions(*gWindow, {kTitle, 300, 200});
  std::thread([] {
    const int rc = RUN_ALL_TESTS();
    // Xvfb ends with this process (it was started with a parent-death signal); stopping it
    // first would let the window's thread see the display vanish and exit on its own.
    std::fflush(stdout);
    std::_Exit(rc);
  }).detach();
  toolkit::MainLoop(*gWindow);
}
