// The real window for the memory measurements: the program on a private Xvfb, an office's
// button clicked where the program's own layout puts it, and its resident memory around a fetch.
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"
#include "devkit/displays.h"
#include "devkit/process.h"
#include "ravo/utilities/office_table.h"

namespace ravo::bench {

struct OfficeWindow {
  devkit::XServer X;
  devkit::Process App;
  std::string StderrFile;
  int RootX = 0, RootY = 0, Width = 0, Height = 0;  // the drawing area on the screen
};

// Starts Xvfb and the program `ravo` on it with the settings `env`, its standard error in
// `dir`, and waits up to 30 s for its window.
base::Result<void> StartOfficeWindow(const std::string& ravo, const std::vector<std::string>& env,
                                     const std::string& dir, OfficeWindow& w);
void StopOfficeWindow(OfficeWindow& w);

// Clicks the office's button (a click on it while it is selected unselects it).
base::Result<void> ClickOffice(const OfficeWindow& w, const utilities::OfficeFacts& office);

struct FetchMemory {
  double BeforeBytes = 0;  // VmRSS before the click
  double PeakBytes = 0;    // VmHWM once the fetch has ended
  double AfterBytes = 0;   // VmRSS then
};

// Clicks the office, waits for the fetch thread to come and go (up to 2 s and 120 s) and for the
// frame that shows the outcome, and reads the memory.
base::Result<FetchMemory> FetchInWindow(OfficeWindow& w, const utilities::OfficeFacts& office);

}  // namespace ravo::bench
