// The real program under real window managers: openbox and GNOME's mutter on a private Xvfb,
// with tint2's panel along the bottom. The window, with the frame and title bar that the manager
// puts around it, opens wholly on the work area that the panel leaves; where it asks for most of
// the work area, mutter maximises it, and it stays so, framed, never full screen. A click that
// gives the window the focus counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "ravo/utilities/colors.h"
#include "support/demo_offices.h"
#include "support/screen.h"
#include "support/wait.h"
#include "support/window_kit.h"
#include "support/window_manager.h"
// Last: Xlib's macros (None, Bool, KeyPress) clash with names in the headers above.
#include "devkit/x_windows.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;

bool Inside(const ScreenRect& in, const ScreenRect& area) {
  return in.X >= area.X && in.Y >= area.Y && in.X + in.W <= area.X + area.W &&
         in.Y + in.H <= area.Y + area.H;
}

std::string Described(const ScreenRect& r) {
  return std::to_string(r.W) + "x" + std::to_string(r.H) + "+" + std::to_string(r.X) + "+" +
         std::to_string(r.Y);
}

// The program's window once the manager has framed it and the program has placed it in the
// frame: the same place and size twice, a quarter of a second apart.
std::optional<WindowInfo> Settled(const DesktopSession& s) {
  std::optional<WindowInfo> last, now;
  WaitFor(
      [&] {
        last = now;
        now = FindWindow(s.X, "Ravo", 1s);
        if (!now || now->Frame == now->Id) return false;
        if (last && last->X == now->X && last->Y == now->Y && last->Width == now->Width &&
            last->Height == now->Height)
          return true;
        std::this_thread::sleep_for(250ms);
        return false;
      },
      10s);
  return now;
}

// Pixels of the failure-and-sell colour from row `fromY` down.
int SellPixels(const Capture& cap, int fromY) {
  int n = 0;
  for (int y = fromY; y < cap.Height; ++y)
    for (int x = 0; x < cap.Width; ++x) n += cap.At(x, y) == ravo::utilities::AppColors.Error;
  return n;
}

// Waits until the window shows the frame laid out as `f`, by its yellow EUR button: clicks go to
// the buttons of the frame on the screen.
void WaitForTheFrame(const DesktopSession& s, const WindowInfo& w, const Frame& f,
                     const ravo::utilities::AppState& state) {
  const toolkit::OpInputArea eur = Area(f.Ops, state.EurButton).value();
  CaptureWhen(
      s.X, w,
      [&](const Capture& cap) {
        return cap.Width == w.Width &&
               cap.At(eur.X0 + 4, (eur.Y0 + eur.Y1) / 2) == ravo::utilities::AppColors.Accent1;
      },
      10s);
}

// Clicks the office's button and waits for the sell line, the last row, in the failure-and-sell
// colour, below it: the capture once more than 50 of its pixels show, or the last one.
Capture ClickForRates(const DesktopSession& s, const WindowInfo& w,
                      const toolkit::OpInputArea& office) {
  ClickAt(s.X, w, (office.X0 + office.X1) / 2, (office.Y0 + office.Y1) / 2);
  return CaptureWhen(
      s.X, w, [&](const Capture& cap) { return SellPixels(cap, office.Y1) > 50; }, 15s);
}

TEST(WindowManager, TheFramedWindowLiesWhollyOnTheWorkAreaAndIsNeverFullScreen) {
  struct Case {
    Manager M;
    int W, H;
    int Dpi;  // Xft.dpi; 0 for none
    bool Panel;
  };
  const Case cases[] = {
      {Manager::Openbox, 1920, 1080, 96, true},
      {Manager::Openbox, 2560, 1440, 144, false},
      {Manager::Openbox, 2560, 1440, 144, true},
      {Manager::Openbox, 1366, 768, 0, true},
      // mutter maximises a window that asks for most of the work area, which the window does
      // from 120 dpi on at 1366x768 and from 192 dpi on at 1920x1080.
      {Manager::Mutter, 1920, 1080, 96, false},
      {Manager::Mutter, 1366, 768, 120, false},
      {Manager::Mutter, 1366, 768, 144, true},
      {Manager::Mutter, 1920, 1080, 192, false},
      {Manager::Mutter, 1920, 1080, 220, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.M)) + " " + std::to_string(c.W) + "x" + std::to_string(c.H) +
                 " at " + std::to_string(c.Dpi) + " dpi" + (c.Panel ? " with a panel" : ""));
    const std::string resources = c.Dpi ? "Xft.dpi:\t" + std::to_string(c.Dpi) + "\n" : "";
    DesktopSession s(c.M, {RAVO_BINARY}, c.W, c.H, resources, c.Panel);
    const std::optional<ScreenRect> area = WorkArea(s.X);
    ASSERT_TRUE(area);
    // Found once the manager has framed it.
    std::optional<WindowInfo> w;
    WaitFor([&] { return (w = FindWindow(s.X, "Ravo", 1s)) && w->Frame != w->Id; }, 10s);
    ASSERT_TRUE(w) << ReadStderr(s.App);
    ASSERT_NE(w->Frame, w->Id) << "the manager framed the window";
    // The program may move the window once the manager has told the frame's size.
    ScreenRect frame;
    WaitFor([&] { return Inside(frame = OuterFrame(s.X, *w), *area); }, 5s);
    EXPECT_TRUE(Inside(frame, *area))
        << "frame " << Described(frame) << " on the work area " << Described(*area);
    // mutter made a maximised window full screen a moment after the program resized it.
    const std::optional<WindowInfo> settled = Settled(s);
    ASSERT_TRUE(settled);
    frame = OuterFrame(s.X, *settled);
    EXPECT_TRUE(Inside(frame, *area))
        << "settled: frame " << Described(frame) << " on the work area " << Described(*area);
    EXPECT_GT(frame.H, settled->Height) << "a title bar";
    EXPECT_FALSE(FullScreen(s.X, *settled));
    if (c.M == Manager::Openbox && c.W == 1920)
      SaveShot(CaptureScreen(s.X), "openbox-1920x1080.png");
    if (c.M == Manager::Mutter && c.Dpi == 144) SaveShot(CaptureScreen(s.X), "mutter-1366x768.png");
  }
}

TEST(WindowManager, OnAWorkAreaTooSmallForTheContentEveryRowShowsWhollyInTheWindow) {
  DemoOffices demo{DEMO_BINARY};
  ASSERT_FALSE(demo.Env.empty()) << "the demo offices did not start";
  struct Case {
    Manager M;
    int W, H;
    float Scale;  // the desktop's
  };
  const Case cases[] = {{Manager::Openbox, 1920, 1080, 1.5f},
                        {Manager::Openbox, 1366, 768, 1},
                        {Manager::Mutter, 1366, 768, 1.5f},
                        {Manager::Mutter, 1920, 1080, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.M)) + " " + std::to_string(c.W) + "x" + std::to_string(c.H) +
                 " at " + std::to_string(c.Scale));
    const std::string dpi = std::to_string(static_cast<int>(96 * c.Scale));
    DesktopSession s(c.M, {RAVO_BINARY}, c.W, c.H, "Xft.dpi:\t" + dpi + "\n", true, demo.Env);
    const std::optional<WindowInfo> w = Settled(s);
    ASSERT_TRUE(w) << ReadStderr(s.App);
    const toolkit::LayoutSize need =
        ravo::utilities::MinimumScreenSize(AppTheme(), {c.Scale, c.Scale});
    ASSERT_LT(w->Height, need.Height) << "a work area too small for the content at the scale";

    // Rates in the panel: a click on Kwadrat where the screen is laid out at the scale that fits.
    const float scale =
        ravo::utilities::FittingMetric(AppTheme(), {c.Scale, c.Scale}, w->Width, w->Height).PxPerDp;
    ravo::utilities::AppState state;
    const Frame f = Lay(state, scale, w->Width, w->Height);
    const toolkit::OpInputArea kwadrat = Area(f.Ops, state.KwadratButton).value();
    MovePointer(s.X, *w, 2, 2);  // off the buttons, so that no hover shade shows
    WaitForTheFrame(s, *w, f, state);
    const Capture cap = ClickForRates(s, *w, kwadrat);
    ASSERT_GT(SellPixels(cap, kwadrat.Y1), 50) << "no sell line after the click";
    if (c.M == Manager::Openbox && c.W == 1920) SaveShot(CaptureScreen(s.X), "small-work-area.png");
    // Wholly inside: nothing of it in the window's last rows, which show the background alone.
    int cut = 0;
    for (int y = cap.Height - 3; y < cap.Height; ++y)
      for (int x = 0; x < cap.Width; ++x)
        cut += cap.At(x, y) != ravo::utilities::AppColors.Background;
    EXPECT_EQ(cut, 0) << "pixels of text in the window's last three rows";
  }
}

// Another program's window, which takes the focus from the program's.
struct OtherWindow {
  devkit::XConnection C;
  ::Window Id = 0;
  OtherWindow(const Xvfb& x, int left, int top) : C(x.Display) {
    if (!C.D) return;
    Id = XCreateSimpleWindow(C.D, DefaultRootWindow(C.D), left, top, 200, 150, 0, 0, 0);
    XStoreName(C.D, Id, "Other");
    XMapRaised(C.D, Id);
    XSync(C.D, False);
  }
};

TEST(WindowManager, AClickThatGivesTheWindowTheFocusCounts) {
  // The manager hands the focus over with the press: SDL's X11 driver dropped a press that came
  // within 10 ms of the focus.
  DemoOffices demo{DEMO_BINARY};
  ASSERT_FALSE(demo.Env.empty()) << "the demo offices did not start";
  for (const Manager m : {Manager::Openbox, Manager::Mutter}) {
    SCOPED_TRACE(NameOf(m));
    DesktopSession s(m, {RAVO_BINARY}, 1920, 1080, "Xft.dpi:\t96\n", false, demo.Env);
    const std::optional<WindowInfo> w = Settled(s);
    ASSERT_TRUE(w) << ReadStderr(s.App);
    ravo::utilities::AppState state;
    const Frame f = Lay(state, 1, w->Width, w->Height);
    const toolkit::OpInputArea kwadrat = Area(f.Ops, state.KwadratButton).value();
    WaitForTheFrame(s, *w, f, state);
    // Another window above the program's top left corner takes the focus, away from the
    // office buttons.
    const OtherWindow other(s.X, w->X, w->Y);
    ASSERT_NE(other.Id, 0u);
    ASSERT_TRUE(WaitFor(
        [&] {
          devkit::XConnection c(s.X.Display);
          ::Window focus = 0;
          int revert = 0;
          XGetInputFocus(c.D, &focus, &revert);
          return focus == other.Id;
        },
        10s))
        << "the other window did not take the focus";
    const Capture cap = ClickForRates(s, *w, kwadrat);
    EXPECT_GT(SellPixels(cap, kwadrat.Y1), 50)
        << "the click that focused the window fetched nothing";
  }
}

}  // namespace
}  // namespace ravo::testing
