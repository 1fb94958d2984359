// The real program under a private Xvfb: the main screen as it shows, and what clicks on its
// buttons change. The button rectangles come from the same layout run headlessly with the same
// fonts at 1000 × 1000 px (Xvfb reports no DPI, so one px per dp). Tadek's host is a loopback
// server that never answers, so its fetch keeps the loading bars up for seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <thread>

#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/office_table.h"
#include "support/button_order.h"
#include "support/pixels.h"
#include "support/raw_server.h"
#include "support/screen.h"
#include "support/window_kit.h"
#include "toolkit/button.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;
using toolkit::Color;
using toolkit::OpInputArea;

const Color kYellow{255, 255, 0, 255};  // Accent1 and the title
const Color kAccent2{255, 245, 0, 255};
const Color kAccent3{255, 235, 0, 255};
const Color kBlack{0, 0, 0, 255};
const Color kNavy{0, 35, 105, 255};

struct Rects {
  OpInputArea En, Pl, De, Eur, Usd, Gbp, Tadek, Kwadrat, Supersam;
  std::vector<OpInputArea> Tabbed;  // every button in Tab's order
  size_t Offices = 0;               // how many of them, at the end, are office buttons
  int TabsToUsd = 0;                // Tab presses from no focus onto USD
  Color LastOffice;                 // the last office button's background
};

Rects Expected() {
  ravo::utilities::AppState s;
  const Frame f = LayDefault(s, 1);
  auto a = [&](const toolkit::ClickState& c) { return Area(f.Ops, c).value(); };
  Rects r;
  r.En = a(s.EnButton), r.Pl = a(s.PlButton), r.De = a(s.DeButton);
  r.Eur = a(s.EurButton), r.Usd = a(s.UsdButton), r.Gbp = a(s.GbpButton);
  r.Tadek = a(s.TadekButton), r.Kwadrat = a(s.KwadratButton), r.Supersam = a(s.SupersamButton);
  for (const toolkit::ClickState* b : ButtonOrder(s)) r.Tabbed.push_back(a(*b));
  r.Offices = OfficeButtonOrder(s).size();
  r.TabsToUsd = TabsTo(s, s.UsdButton);
  r.LastOffice = ravo::utilities::LookOf(
                     *ravo::utilities::OfficeButtonOf(ravo::utilities::kOffices.back().Key))
                     .Background;
  return r;
}

int MidY(const OpInputArea& a) {
  return (a.Y0 + a.Y1) / 2;
}
// A pixel of the button's background: inside its left padding, away from the rounded corners.
Color Pad(const Capture& c, const OpInputArea& a) {
  return c.At(a.X0 + 4, MidY(a));
}
int Count(const Capture& c, int x0, int y0, int x1, int y1,
          const std::function<bool(Color)>& match) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += match(c.At(x, y));
  return n;
}
int Count(const Capture& c, const OpInputArea& a, Color want) {
  return Count(
      c, a.X0, a.Y0, a.X1, a.Y1, [&](Color p) { return p == want; });
}

// With RAVO_SCREENSHOT_DIR set, saves the whole screen as the user sees it.
void SaveShot(const Xvfb& x, const std::string& name) {
  if (const char* dir = std::getenv("RAVO_SCREENSHOT_DIR"))
    SavePng(CaptureScreen(x), std::string(dir) + "/" + name);
}

std::string Hex(Color p) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", p.R, p.G, p.B);
  return text;
}

// What a failed check saw: the colours at the office rows' left padding and left edge.
std::string Described(const Capture& c, const Rects& r) {
  std::string out;
  for (size_t i = r.Tabbed.size() - r.Offices; i < r.Tabbed.size(); ++i) {
    const OpInputArea& a = r.Tabbed[i];
    out += "row " + std::to_string(a.Y0) + ": padding " + Hex(Pad(c, a)) + ", edge " +
           Hex(c.At(a.X0 + 1, MidY(a))) + "; ";
  }
  return out;
}

// Keeps the capture of a failed check as a PNG in the temporary folder and says where.
std::string SavedFor(const Capture& c, const std::string& what) {
  const std::string path = devkit::MakeTempDir("ravo-screen-app-") + "/" + what + ".png";
  return SavePng(c, path) ? "the capture is " + path : "";
}

// What a click helper does after the click: press on the empty corner (dropping the focus and
// taking the pointer off the buttons), or leave the pointer resting where it clicked, so that no
// further input can produce a frame that the program should have asked for itself.
enum class Then { ClickBlank, LeavePointer };

struct App : ::testing::Test {
  std::unique_ptr<RawServer> Silent =
      StartRawServer([](RawServer& s, int) { WaitWhileRunning(s, 120s); });
  Session S{{RAVO_BINARY}, {"RAVO_TADEK_HOST=127.0.0.1:" + std::to_string(Silent->Port)}};
  WindowInfo W;
  Rects R = Expected();

  void SetUp() override {
    const auto found = FindWindow(S.X, "Ravo", 10s);
    ASSERT_TRUE(found) << ReadStderr(S.App);
    W = *found;
    ASSERT_EQ(W.Width, 1000);
    ASSERT_EQ(W.Height, 1000);
    // A click before the first frame is on the screen would meet no buttons, as it would for
    // a person: wait for the first frame (the yellow EUR button) before any click.
    When([&](const Capture& c) { return Pad(c, R.Eur) == kYellow; });
  }
  ~App() override { StopRawServer(*Silent); }

  // A press on the empty bottom-right corner: it takes the keyboard focus from the last clicked
  // button and leaves the pointer away from every button, so no shade disturbs the colours.
  void ClickBlank() { ClickAt(S.X, W, 995, 995); }
  void Click(const OpInputArea& a, Then then = Then::ClickBlank) {
    ClickAt(S.X, W, (a.X0 + a.X1) / 2, MidY(a));
    if (then == Then::ClickBlank) ClickBlank();
  }
  Capture When(const std::function<bool(const Capture&)>& ready,
               std::chrono::milliseconds timeout = 10s) {
    return CaptureWhen(
        S.X, W, [&](const Capture& c) { return c.Width == 1000 && ready(c); }, timeout);
  }
};

TEST_F(App, StartsWithEurSelectedTheBritishFlagAndTheYellowTitle) {
  // The pointer starts in the middle of the screen, over an office button: the press on the
  // corner takes it away, and the capture waits until no button wears the hover shade.
  ClickBlank();
  const Capture c = When([&](const auto& c) {
    return Pad(c, R.Eur) == kYellow && Pad(c, R.Tadek) == kBlack &&
           Pad(c, R.Kwadrat) == Color{5, 5, 5, 255} && Pad(c, R.Supersam) == Color{10, 10, 10, 255};
  });
  ASSERT_EQ(Pad(c, R.Eur), kYellow);
  EXPECT_GT(Count(c, R.Eur.X0, R.Eur.Y0, R.Eur.X1, R.Eur.Y1,
                  [](Color p) { return p.R < 80 && p.G < 80 && p.B < 80; }),
            30)
      << "dark text on the yellow button";
  EXPECT_EQ(Pad(c, R.Usd), kBlack);
  EXPECT_EQ(Pad(c, R.Gbp), kBlack);

  EXPECT_GT(Count(c, R.En, kNavy), 40) << "the British flag on EN";
  EXPECT_EQ(Count(c, R.Pl, kNavy), 0);
  EXPECT_EQ(Pad(c, R.Pl), kBlack);
  EXPECT_EQ(Pad(c, R.De), kBlack);

  // The title between the currency row and the office buttons: the scribble face draws thin
  // strokes, exactly yellow only where they cover whole pixels.
  auto yellowish = [](Color p) { return p.R > 200 && p.G > 200 && p.B < 100; };
  EXPECT_GT(Count(c, 0, R.Eur.Y1 + 1, 1000, R.Tadek.Y0, yellowish), 400);
  EXPECT_GT(Count(c, 0, R.Eur.Y1 + 1, 1000, R.Tadek.Y0, [](Color p) { return p == kYellow; }), 5);
  // Three different near-blacks, no outline.
  EXPECT_EQ(Pad(c, R.Tadek), kBlack);
  EXPECT_EQ(Pad(c, R.Kwadrat), (Color{5, 5, 5, 255}));
  EXPECT_EQ(Pad(c, R.Supersam), (Color{10, 10, 10, 255}));
  EXPECT_EQ(c.At(R.Supersam.X0 + 1, MidY(R.Supersam)), (Color{10, 10, 10, 255}));
}

TEST_F(App, CurrencyAndLanguageClicksShowInTheNextFrame) {
  // The clicked button keeps the keyboard focus, and with it the shade, until a press elsewhere.
  Click(R.Usd, Then::LeavePointer);
  Capture c = When([&](const auto& c) { return Pad(c, R.Usd) == Color{223, 214, 0, 255}; });
  EXPECT_EQ(Pad(c, R.Usd), (Color{223, 214, 0, 255})) << "Accent2 shaded";
  ClickBlank();
  c = When([&](const auto& c) { return Pad(c, R.Usd) == kAccent2; });
  EXPECT_EQ(Pad(c, R.Usd), kAccent2);
  EXPECT_EQ(Pad(c, R.Eur), kBlack);
  EXPECT_EQ(Pad(c, R.Gbp), kBlack);

  Click(R.Pl);
  const int cx = (R.Pl.X0 + R.Pl.X1) / 2;
  const Color white{255, 255, 255, 255}, red{255, 0, 0, 255};
  c = When([&](const auto& c) { return c.At(cx, R.Pl.Y0 + 5) == white; });
  EXPECT_EQ(c.At(cx, R.Pl.Y0 + 5), white);
  EXPECT_EQ(c.At(cx, R.Pl.Y1 - 5), red);
  EXPECT_EQ(Count(c, R.En, kNavy), 0) << "EN shows its text again";
  EXPECT_EQ(Pad(c, R.En), kBlack);
  EXPECT_EQ(Pad(c, R.Usd), kAccent2) << "the currency stays";
}

TEST_F(App, AnOfficeClickShowsBarsThenTheOutlinedButtonAndASecondClickDeselects) {
  const Color supersam{10, 10, 10, 255};
  // Left of the Tadek button's centred text: its black background, or the bars' track there.
  auto bars = [&](const Capture& c) { return c.At(20, R.Tadek.Y0 + 6) != kBlack; };
  auto outlined = [&](const Capture& c) {
    return c.At(R.Supersam.X0 + 1, MidY(R.Supersam)) == kAccent3;
  };
  Click(R.Supersam);
  Capture c = When([&](const auto& c) { return bars(c) || outlined(c); }, 5s);
  // The fetch of an office whose host is a placeholder fails within moments, so the bars may be
  // gone before a capture sees them; when seen, they are where the office buttons were.
  const bool sawBars = bars(c);
  RecordProperty("bars_seen", sawBars ? "yes" : "no");
  for (size_t i = 1; sawBars && i < R.Offices; ++i)
    EXPECT_NE(c.At(20, R.Tadek.Y0 + 6 + static_cast<int>(i) * 27), kBlack) << i;
  // The press ripple fades over about a second; then the background shows plain again. The
  // fetch fails at once, and even a fetch that hangs ends within the client's limit of 10 s.
  c = When([&](const auto& c) { return !bars(c) && outlined(c) && Pad(c, R.Supersam) == supersam; },
           20s);
  ASSERT_FALSE(bars(c)) << "the loading bars were still shown 20 s after the click (bars seen "
                        << (sawBars ? "from the first capture on" : "only later")
                        << "): " << Described(c, R) << SavedFor(c, "bars-never-ended");
  ASSERT_TRUE(outlined(c)) << "SuperSam outlined in Accent3 once the fetch ended: "
                           << Described(c, R) << SavedFor(c, "no-outline");
  EXPECT_EQ(Pad(c, R.Supersam), supersam);
  EXPECT_EQ(c.At(R.Tadek.X0 + 1, MidY(R.Tadek)), kBlack) << "no outline";
  EXPECT_EQ(c.At(R.Kwadrat.X0 + 1, MidY(R.Kwadrat)), (Color{5, 5, 5, 255})) << "no outline";

  Click(R.Supersam);
  c = When([&](const auto& c) { return c.At(R.Supersam.X0 + 1, MidY(R.Supersam)) == supersam; });
  EXPECT_EQ(c.At(R.Supersam.X0 + 1, MidY(R.Supersam)), supersam);
  std::this_thread::sleep_for(700ms);  // a fetch started by mistake would show bars by now
  c = When([](const auto&) { return true; });
  EXPECT_FALSE(bars(c)) << "deselecting starts no fetch";
  EXPECT_FALSE(outlined(c));
}

TEST_F(App, TabMovesTheFocusShadeAndReturnClicksTheFocusedButton) {
  const Color shadedDark{31, 31, 31, 255};  // Dark with the focus shade
  PressKeys(S.X, std::vector<std::string>(R.TabsToUsd, "Tab"));
  Capture c = When([&](const auto& c) { return Pad(c, R.Usd) == shadedDark; });
  EXPECT_EQ(Pad(c, R.Usd), shadedDark);
  EXPECT_EQ(Pad(c, R.Eur), kYellow) << "EUR selected, no longer focused";
  PressKeys(S.X, {"Return"});
  c = When([&](const auto& c) { return Pad(c, R.Usd) == Color{223, 214, 0, 255}; });
  EXPECT_EQ(Pad(c, R.Usd), (Color{223, 214, 0, 255})) << "USD selected, Accent2 shaded";
  EXPECT_EQ(Pad(c, R.Eur), kBlack);
  PressKeys(S.X, std::vector<std::string>(R.TabsToUsd, "shift+Tab"));
  const OpInputArea& last = R.Tabbed.back();
  const Color lastShaded = toolkit::Shade(R.LastOffice);
  c = When([&](const auto& c) { return Pad(c, last) == lastShaded; });
  EXPECT_EQ(Pad(c, last), lastShaded) << "back over EN to the last office";
  EXPECT_EQ(Pad(c, R.Usd), kAccent2);
}

TEST_F(App, TabGivesEachButtonAFocusRingThatAMousePressTakesAway) {
  const Color white{255, 255, 255, 255};
  ClickBlank();
  const Capture before = When([&](const auto& c) { return Pad(c, R.Tadek) == kBlack; });
  // In Tab's order. The office buttons span the window: their ring lies inside their edge.
  for (size_t i = 0; i < R.Tabbed.size(); ++i) {
    const OpInputArea& a = R.Tabbed[i];
    SCOPED_TRACE("button " + std::to_string(i));
    const bool inside = i >= R.Tabbed.size() - R.Offices;
    const int x = (a.X0 + a.X1) / 2;
    // The ring's two lines of 2 px above the button: black next to it, white beyond.
    const int whiteY = inside ? a.Y0 : a.Y0 - 3, blackY = inside ? a.Y0 + 2 : a.Y0 - 1;
    PressKeys(S.X, {"Tab"});
    const Capture c = When([&](const auto& c) { return c.At(x, whiteY) == white; });
    ASSERT_EQ(c.At(x, whiteY), white);
    EXPECT_EQ(c.At(x, blackY), kBlack);
    // At least 3:1 against the button and against what lies behind it, by one line or other.
    const Color button = c.At(a.X0 + 6, MidY(a)), behind = before.At(x, a.Y0 - 6);
    EXPECT_GE(std::max(Contrast(white, button), Contrast(kBlack, button)), 3);
    EXPECT_GE(std::max(Contrast(white, behind), Contrast(kBlack, behind)), 3);
    if (i == 0)
      SaveShot(Crop(c, R.En.X0 - 80, 0, R.De.X1 - R.En.X0 + 160, R.En.Y1 + 20), "focus-flag.png");
    if (a.X0 == R.Eur.X0 && a.Y0 == R.Eur.Y0)
      SaveShot(Crop(c, 0, R.Eur.Y0 - 20, R.Eur.X1 + 80, R.Eur.Y1 - R.Eur.Y0 + 40),
               "focus-yellow.png");
  }
  // The focus shade stays as it was; a mouse press takes the ring away, and the screen is the
  // one that the mouse alone makes.
  const Capture last = When([](const auto&) { return true; });
  EXPECT_EQ(Pad(last, R.Tabbed.back()), toolkit::Shade(R.LastOffice));
  ClickBlank();
  const Capture after =
      When([&](const auto& c) { return Pad(c, R.Tabbed.back()) == Pad(before, R.Tabbed.back()); });
  int differ = 0;
  for (int y = 0; y < 1000; ++y)
    for (int x = 0; x < 1000; ++x) differ += after.At(x, y) != before.At(x, y);
  EXPECT_EQ(differ, 0) << "pixels still unlike the screen before the first Tab";
}

TEST_F(App, TheLoadingBarsFillWhileThePointerRestsWhereItClicked) {
  // The track runs from 15 dp to 985 dp; 90 % along it, the yellow fill arrives after 0.54 s.
  const int x = 15 + 970 * 9 / 10;
  auto filled = [&](const Capture& c) {
    for (size_t i = 0; i < R.Offices; ++i)  // a bar of 27 dp where each office button was
      if (c.At(x, R.Tadek.Y0 + 6 + static_cast<int>(i) * 27) != kYellow) return false;
    return true;
  };
  Click(R.Tadek, Then::LeavePointer);
  // Tadek's fetch lasts some 10 s; the bars must fill long before, with no input at all.
  const Capture c = When(filled, 4s);
  SaveShot(S.X, "loading-bars.png");
  EXPECT_TRUE(filled(c)) << "bar fill 90 % along the track: " << int(c.At(x, R.Tadek.Y0 + 6).R)
                         << "," << int(c.At(x, R.Tadek.Y0 + 6).G) << ","
                         << int(c.At(x, R.Tadek.Y0 + 6).B);
}

}  // namespace
}  // namespace ravo::testing
