// Process entry: the window on the entry thread, the frame loop on a thread of its own.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "ravo/fetching_data/http_client.h"
#include "ravo/main/command_line.h"
#include "ravo/main/log.h"
#include "ravo/main/run.h"
#include "ravo/utilities/icon.h"
#include "ravo/utilities/offices.h"
#include "toolkit/accessibility/bridge.h"
#include "toolkit/window.h"

int main(int argc, char** argv) {
  const std::span<const char* const> args(argv + (argc > 0 ? 1 : 0),
                                          argc > 1 ? static_cast<size_t>(argc - 1) : 0);
  // The program started again to show the box of a failure that ends it (Fatal).
  if (args.size() == 1 && args[0] == ravo::main::kErrorBoxArgument) ravo::main::ServeFatalBox();
  // Help, the version and a usage error are answered before anything else starts.
  if (const std::optional<ravo::main::CommandLineAnswer> answer =
          ravo::main::AnswerCommandLine(args)) {
    std::fputs(answer->Out.c_str(), stdout);
    std::fputs(answer->Err.c_str(), stderr);
    return answer->Status;
  }

  // The settings are fixed for the whole run; a bad host setting or file of certificate
  // authorities, in the environment or in the settings file, or a settings file that cannot be
  // read stops the start.
  const base::Result<ravo::utilities::ProgramSettings>& settings = ravo::utilities::Settings();
  if (!settings.Ok()) ravo::main::Fatal(settings.Error->Text);
  // The bytes of RAVO_CA_FILE as the settings read and checked them at start, never its path
  // again.
  if (!settings.Value.CaFile.empty()) ravo::fetching_data::SetExtraRoots(settings.Value.CaBundle);

  const base::Result<toolkit::Window*> created = toolkit::NewWindow();
  if (!created.Ok()) ravo::main::Fatal(created.Error->Text);
  toolkit::Window* window = created.Value;
  toolkit::SetOptions(*window, {"Ravo", 1000, 1000});
  // A screen reader finds the application "Ravo" on the accessibility bus, once accessibility is
  // enabled there; until then nothing of it is loaded.
  toolkit::StartAccessibility(*window, "Ravo");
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
