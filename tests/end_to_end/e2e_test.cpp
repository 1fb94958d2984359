// The whole program end to end: the real binary under a private Xvfb, fetching from the demo
// offices on loopback. What the window shows is compared with the same screen laid out here,
// in-process, from what the readers return for the same pages.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/clock.h"
#include "devkit/process.h"
#include "ravo/fetching_data/fetchers.h"
#include "ravo/main/frame.h"
#include "ravo/utilities/colors.h"
#include "ravo/utilities/main_screen.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/offices.h"
#include "support/demo_offices.h"
#include "support/environment.h"
#include "support/pixels.h"
#include "support/screen.h"
#include "support/wait.h"
#include "support/window_kit.h"
#include "toolkit/raster.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;
using ravo::utilities::AppState;

struct Rect {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  int Cx() const { return (X0 + X1) / 2; }
  int Cy() const { return (Y0 + Y1) / 2; }
};

// The main screen laid out here at 1000 × 1000 px, 1 px per dp, as the program draws it.
struct Screen {
  AppState State;
  toolkit::Ops Ops;
  toolkit::Image Img;

  void Render() {
    toolkit::Reset(Ops);
    toolkit::LayoutContext ctx{
        toolkit::Exact(1000, 1000), {1, 1}, base::Clock::now(), &Ops, nullptr};
    ravo::main::PaintBackground(ctx);
    ravo::utilities::LayoutUI(ctx, AppTheme(), State);
    toolkit::Resize(Img, 1000, 1000);
    toolkit::Rasterize(Ops, Img);
  }
  Rect AreaOf(const toolkit::ClickState& c) const {
    const std::optional<toolkit::OpInputArea> a = Area(Ops, c);
    if (!a) {
      ADD_FAILURE() << "no input area";
      return {};
    }
    return {a->X0, a->Y0, a->X1, a->Y1};
  }
  // The rate panel: everything below the last office row of the table.
  int PanelTop() {
    const auto& last = *utilities::OfficeButtonOf(utilities::kOffices.back().Key);
    return AreaOf(last.Button(State)).Y1 + 10;
  }
};

// Pixels of the capture that differ from the expected image within rows [y0, y1).
int Differences(const Capture& got, const toolkit::Image& want, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < 1000; ++x) n += !Near(got.At(x, y), PixelAt(want, x, y), 2);
  return n;
}

// With RAVO_SCREENSHOT_DIR set, saves the window as the user sees it once the press animation
// of the last click has faded.
void Save(const Xvfb& x, const WindowInfo& w, const char* name) {
  if (const char* dir = std::getenv("RAVO_SCREENSHOT_DIR")) {
    std::this_thread::sleep_for(1500ms);
    SavePng(CaptureWindow(x, w), std::string(dir) + "/" + name);
  }
}

struct E2E : ::testing::Test {
  DemoOffices Demo{DEMO_BINARY};
  Screen Expected;
  std::unique_ptr<Session> App;
  WindowInfo Win;

  void SetUp() override {
    ASSERT_FALSE(Demo.Env.empty()) << "the demo offices did not start";
    // The in-process readers and the panel use the same addresses as the program.
    SetEnvironment(Demo.Env);
    App = std::make_unique<Session>(std::vector<std::string>{RAVO_BINARY}, Demo.Env);
    const auto w = FindWindow(App->X, "Ravo", 10s);
    ASSERT_TRUE(w) << ReadStderr(App->App);
    Win = *w;
    Expected.Render();
    Park();
    // Clicks go to the buttons of the frame on the screen: wait for the first one.
    CaptureWhen(
        App->X, Win,
        [&](const Capture& c) {
          const Rect eur = Expected.AreaOf(Expected.State.EurButton);
          return c.Width && c.At(eur.X0 + 2, eur.Cy()) == toolkit::Color{255, 255, 0, 255};
        },
        10s);
  }
  // Keeps the pointer off the buttons so no hover shade disturbs the colours.
  void Park() { MovePointer(App->X, Win, 5, 995); }
  // Clicks the button, then parks the pointer, or with `park` false leaves it resting on the
  // button: then no pointer motion makes a frame that the program should have asked for.
  void Click(const toolkit::ClickState& c, bool park = true) {
    const Rect r = Expected.AreaOf(c);
    ClickAt(App->X, Win, r.Cx(), r.Cy());
    if (park) Park();
  }
  // Waits until the program's panel matches the expected screen's; returns the pixels that
  // still differ (-1: no capture).
  int PanelDifferences() {
    Expected.Render();
    const int top = Expected.PanelTop();
    Capture c = CaptureWhen(
        App->X, Win,
        [&](const Capture& c) { return c.Width && Differences(c, Expected.Img, top, 1000) == 0; },
        15s);
    return c.Width ? Differences(c, Expected.Img, top, 1000) : -1;
  }
  // Whether `c` shows the office buttons (the first one's background, not a loading bar) and a
  // failure line in the panel: text in the failure colour and none in the colour of a buy line
  // (the last entry's rates stay on the screen until the failure replaces them).
  bool ShowsFailureLine(const Capture& c) {
    const utilities::OfficeButton& first = utilities::kOfficeButtons.front();
    const Rect button = Expected.AreaOf(first.Button(Expected.State));
    if (!c.Width || c.At(button.X0 + 4, button.Cy()) != utilities::LookOf(first).Background)
      return false;
    int failure = 0;
    for (int y = Expected.PanelTop(); y < 1000; ++y) {
      for (int x = 0; x < 1000; ++x) {
        const toolkit::Color p = c.At(x, y);
        if (p == ravo::utilities::AppColors.Success) return false;
        failure += p == ravo::utilities::AppColors.Error;
      }
    }
    return failure > 0;
  }
  void ExpectEntry(const std::string& url, base::Result<ravo::utilities::ExchangeRates> r) {
    auto e = std::make_shared<ravo::utilities::CantorEntry>();
    e->URL = url;
    if (r.Ok())
      e->Rate = r.Value;
    else
      e->Error = r.Error->Text;
    Expected.State.Vault->LastEntry = e;
  }
};

TEST_F(E2E, RatesOfTheChosenCurrencyAndLanguageFailuresAndAChangeOfLanguage) {
  const ravo::utilities::OfficeUrls& urls = ravo::utilities::Offices();
  Save(App->X, Win, "start.png");

  // Kwadrat, slow this time: the loading bars stand in for the office buttons meanwhile, and
  // fill while the pointer rests where it clicked.
  ASSERT_TRUE(Demo.SetMode("kwadrat", "slow"));
  Click(Expected.State.UsdButton);
  Expected.State.Currency = "USD";
  // The USD button's press ripple asks for frames while it fades: wait until it is gone (the
  // button plain yellow with the focus shade, left of its text and above it, in two captures
  // in a row) so that it cannot keep the bars moving either.
  const Rect usd = Expected.AreaOf(Expected.State.UsdButton);
  int plain = 0;
  CaptureWhen(
      App->X, Win,
      [&](const Capture& c) {
        const toolkit::Color shaded{223, 214, 0, 255};
        const bool now =
            c.Width && c.At(usd.X0 + 2, usd.Cy()) == shaded && c.At(usd.Cx(), usd.Y0 + 3) == shaded;
        plain = now ? plain + 1 : 0;
        return plain >= 2;
      },
      5s);
  Click(Expected.State.KwadratButton, false);
  Expected.State.SelectedCantor = "kwadrat";
  const Rect tadek = Expected.AreaOf(Expected.State.TadekButton);
  const Capture loading = CaptureWhen(
      App->X, Win,
      [&](const Capture& c) {
        return c.Width && c.At(500, tadek.Y0 + 6) == toolkit::Color{255, 255, 0, 255};
      },
      3s);
  EXPECT_EQ(loading.At(500, tadek.Y0 + 6), (toolkit::Color{255, 255, 0, 255}))
      << "a full loading bar where the Tadek button was";
  ASSERT_TRUE(Demo.SetMode("kwadrat", "ok"));
  ExpectEntry(urls.KwadratUrl,
              ravo::fetching_data::FetchRatesC2(base::NewDeadline(10s), urls.KwadratUrl, "USD"));
  ASSERT_TRUE(Expected.State.Vault->LastEntry->Error.empty())
      << Expected.State.Vault->LastEntry->Error;
  EXPECT_EQ(PanelDifferences(), 0) << "Kwadrat USD rates in English";

  // Polish, then Tadek (quoted per 100 units) in euro.
  Click(Expected.State.PlButton);
  Expected.State.Language = "PL";
  Click(Expected.State.EurButton);
  Expected.State.Currency = "EUR";
  Expected.Render();
  Click(Expected.State.TadekButton);
  Expected.State.SelectedCantor = "tadek";
  ExpectEntry(urls.TadekUrl,
              ravo::fetching_data::FetchRatesC1(base::NewDeadline(10s), urls.TadekUrl, "EUR"));
  EXPECT_EQ(PanelDifferences(), 0) << "Tadek EUR rates in Polish";
  Save(App->X, Win, "rates.png");

  // A change of language relabels the rates at once.
  Click(Expected.State.DeButton);
  Expected.State.Language = "DE";
  EXPECT_EQ(PanelDifferences(), 0) << "the same rates in German";

  // SuperSam stops answering: the failure line.
  ASSERT_TRUE(Demo.SetMode("supersam", "down"));
  Click(Expected.State.EnButton);
  Expected.State.Language = "EN";
  Expected.Render();
  const auto clicked = base::Clock::now();
  Click(Expected.State.SupersamButton);
  Expected.State.SelectedCantor = "supersam";
  ExpectEntry(urls.SupersamUrl,
              ravo::fetching_data::FetchRatesC3(base::NewDeadline(10s), urls.SupersamUrl, "EUR"));
  ASSERT_FALSE(Expected.State.Vault->LastEntry->Error.empty());
  const Capture shown = CaptureWhen(
      App->X, Win, [&](const Capture& c) { return ShowsFailureLine(c); }, 15s);
  const auto sinceClick = base::Clock::now() - clicked;
  ASSERT_TRUE(ShowsFailureLine(shown)) << "no failure line 15 s after the click";
  // The client's reason for a refused connection says how many milliseconds the attempt took,
  // which may differ between the program's attempt and ours: the program's took no longer than
  // the time from the click to the capture. The line that it drew is, pixel for pixel, the
  // failure text with one of those numbers.
  const std::string error = Expected.State.Vault->LastEntry->Error;
  const size_t after = error.find(" after ");
  const size_t ms = after == std::string::npos ? after : error.find(" ms", after);
  const long most = ms == std::string::npos
                        ? 0
                        : std::chrono::ceil<std::chrono::milliseconds>(sinceClick).count() + 1;
  int fewest = -1;
  std::string drawn;
  for (long k = 0; k <= most && fewest != 0; ++k) {
    auto e = std::make_shared<ravo::utilities::CantorEntry>(*Expected.State.Vault->LastEntry);
    if (ms != std::string::npos)
      e->Error = error.substr(0, after + 7) + std::to_string(k) + error.substr(ms);
    Expected.State.Vault->LastEntry = e;
    Expected.Render();
    const int d = Differences(shown, Expected.Img, Expected.PanelTop(), 1000);
    if (fewest < 0 || d < fewest) fewest = d, drawn = e->Error;
  }
  EXPECT_EQ(fewest, 0) << "the failure line for " << error << "; closest: " << drawn;
  Save(App->X, Win, "failure.png");

  CloseWindow(App->X, Win);
  EXPECT_EQ(devkit::Wait(App->App.Proc, 5s), 0);
}

TEST_F(E2E, ClosingDuringAFetchExitsAtOnceWithStatusZero) {
  ASSERT_TRUE(Demo.SetMode("kwadrat", "slow"));
  Click(Expected.State.KwadratButton);
  // The office holds the request for 3 s: once it has it, the task waits for the answer.
  ASSERT_TRUE(WaitFor([&] { return Demo.InFlight("kwadrat") > 0; }, 10s))
      << "the Kwadrat office never received the fetch";
  const auto start = base::Clock::now();
  CloseWindow(App->X, Win);
  EXPECT_EQ(devkit::Wait(App->App.Proc, 5s), 0) << ReadStderr(App->App);
  EXPECT_LT(base::Clock::now() - start, 2s);
}

}  // namespace
}  // namespace ravo::testing
