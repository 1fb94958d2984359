// The soak run's state, shared by its three parts: starting the processes (soak_main.cpp),
// clicking and judging (soak_run.cpp) and the summary (soak_report.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/clock.h"
#include "ravo/utilities/office_table.h"
#include "soak/process_figures.h"
#include "soak/screen_reading.h"
#include "support/demo_offices.h"
#include "support/window_kit.h"

namespace ravo::soak {

struct Options {
  int Minutes = 10;
  uint64_t Seed = 0;
  bool Tsan = false;  // the program and the demo offices are ThreadSanitizer builds
  std::string App, Demo, Out;
};

// How long the program may take, in ms: to answer a click (a fetch ends within the HTTP
// client's own limit per exchange, kExchangeLimit), for a click's effect to be sure to be on
// the screen, and for a fetch to end. ThreadSanitizer makes everything slower.
struct Limits {
  long Answer = 5000, Settle = 3000, Fetch = 20000;
};

// The offices' modes, as the demo offices take them, and the outcome that each gives.
inline constexpr std::array<const char*, 6> kModes = {
    "ok", "ok", "slow", "fail", "missing", "down"};  // "ok" twice: successes matter

struct Sample {
  long At = 0;  // ms since the start
  Figures F;
};

struct Soak {
  Options Opt;
  Limits Lim;
  std::mt19937_64 Random;
  base::Clock::time_point Begin = base::Clock::now();
  std::string Out;  // the folder for the log, the samples, the program's stderr and captures
  std::ofstream Events, SamplesFile;

  testing::Xvfb X;
  std::unique_ptr<testing::DemoOffices> Demo;
  devkit::Process App;
  testing::WindowInfo Win;
  ScreenMap Map;

  // What the screen showed at the last good capture, and when.
  testing::Capture Shot;
  Reading Screen;
  long ProbeAt = -1;
  int ProbeFailures = 0;

  bool Stop = false;  // a finding ends the clicking
  std::vector<std::string> Findings;
  long StderrSeen = 0;
  std::string ScreenFault;  // the panel fault last reported, so that it is reported once

  // The clicks, and the state that they should have brought about.
  int Clicks = 0, LangClicks = 0, CurClicks = 0, LiveClicks = 0, OfficeClicks = 0, FetchClicks = 0,
      UnselectClicks = 0, BarClicks = 0;
  std::string WantLang = "EN", WantCur = "EUR";
  long WantLangAt = 0, WantCurAt = 0, OfficeClickAt = 0;
  int LiveChecks = 0;
  long LiveSlowest = 0;

  // The offices' modes, and a generation that counts each one's switches.
  int Switches = 0;
  std::vector<std::string> Mode = std::vector<std::string>(utilities::kOffices.size(), "ok");
  std::vector<int> ModeGen = std::vector<int>(utilities::kOffices.size());

  // The tracked fetch: the office clicked (-1: none), when, the currency that it was asked for
  // ("?" when the screen did not confirm it), the office's mode then and that mode's generation.
  int Pend = -1;
  long PendAt = 0;
  std::string PendCur, PendMode;
  int PendGen = 0, PendBarClicks = 0;
  int Fetches = 0, RatesSeen = 0, FailuresSeen = 0, KindChecked = 0, KindSkipped = 0;
  // An office clicked while selected, which should unselect it (-1: none).
  int Unselect = -1;
  long UnselectAt = 0;

  std::vector<Sample> Samples;
  long EarlyMs = 0;  // when the early peak RSS is taken
  std::optional<long> HwmEarly;
  std::optional<int> ExitStatus;  // when closing the window ended the program
  long ClickingMs = 1;
};

// Milliseconds since the start.
long Now(const Soak& s);
// One line of the event log, stamped with the time.
void Log(Soak& s, const std::string& text);
// A check that failed: noted, logged, and the capture it was seen on kept.
void Finding(Soak& s, const std::string& text);
// Set by SIGINT and SIGTERM: the run ends at once, without a summary.
bool Interrupted();

// Clicks at random for the run's minutes, judging the screen, then closes the window.
void Drive(Soak& s);
// Prints the summary; the exit status: 0 when every check held.
int Report(Soak& s);

}  // namespace ravo::soak
