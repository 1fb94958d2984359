// Process entry: the window on the entry thread, the frame loop on a thread of its own.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ravo/main/log.h"
#include "ravo/main/run.h"
#include "ravo/utilities/icon.h"
#include "ravo/utilities/offices.h"
#include "toolkit/window.h"

int main() {
  // The office addresses are fixed for the whole run; a bad host setting, in the environment or
  // in the settings file, or a settings file that cannot be read stops the start.
  const base::Result<ravo::utilities::OfficeUrls>& offices = ravo::utilities::OfficeSettings();
  if (!offices.Ok()) ravo::main::Fatal(offices.Error->Text);

  const base::Result<toolkit::Window*> created = toolkit::NewWindow();
  if (!created.Ok()) ravo::main::Fatal(created.Error->Text);
  toolkit::Window* window = created.Value;
  toolkit::SetOptions(*window, {"Ravo", 1000, 1000});
  {
    // Each size drawn for itself, so that panels and title bars show sharp icons.
    std::vector<toolkit::Image> icons(5);
    const int sizes[] = {16, 32, 48, 64, 128};
    for (size_t i = 0; i < icons.size(); ++i) {
      toolkit::Ops ops;
      ravo::utilities::DrawIcon(ops, sizes[i]);
      toolkit::Resize(icons[i], sizes[i], sizes[i]);
      toolkit::Rasterize(ops, icons[i]);
    }
    toolkit::SetIcons(*window, icons);
  }

  std::thread([window] {
    // The one place that reports what ends the frame loop: fonts that cannot be loaded, or a
    // window that the system took away.
    const base::Result<void> outcome = ravo::main::run(*window);
    if (!outcome.Ok()) ravo::main::Fatal(outcome.Error->Text);
    // A normal close ends the process at once; fetch tasks still running are dropped.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
  }).detach();

  toolkit::MainLoop(*window);
}
