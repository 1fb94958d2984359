// ravo-rates: reads the offices' rate pages the way the program does, for scripts and
// terminals; watches them and keeps their history.
//
// The offices' addresses come from the same table and host settings as the program's (the
// offices' host settings, in the environment or the settings file). Everything it writes to the
// standard error stream starts with "ravo-rates: ", and every text that it did not write itself
// goes through TerminalText. A usage or settings error ends it with status 2.
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "out_stream.h"
#include "ravo/fetching_data/http_client.h"
#include "ravo/utilities/offices.h"
#include "watch.h"

namespace {

int UsageError(const std::string& why) {
  ravo::rates::Complain(why);
  std::fputs(ravo::rates::UsageText().c_str(), stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ravo::rates;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const base::Result<Command> parsed = ParseCommandLine(args, Clock::now());
  if (!parsed.Ok()) return UsageError(parsed.Error->Text);
  const Command& command = parsed.Value;

  switch (command.Kind) {
    case CommandKind::Help: {
      const std::optional<OutputFailure> failed = WriteOut(HelpText());
      return failed ? ReportOutputFailure(*failed) : Finished(0);
    }
    case CommandKind::Version: {
      const std::optional<OutputFailure> failed = WriteOut("ravo-rates " RAVO_VERSION "\n");
      return failed ? ReportOutputFailure(*failed) : Finished(0);
    }
    case CommandKind::History:
      return RunHistory(command);
    case CommandKind::Read:
    case CommandKind::Watch:
    case CommandKind::Record:
      break;
  }

  const base::Result<ravo::utilities::OfficeUrls>& settings = ravo::utilities::OfficeSettings();
  if (!settings.Ok() && !command.Url) {
    Complain(settings.Error->Text);
    return 2;
  }
  // The bytes of RAVO_CA_FILE as the settings read and checked them, never its path again.
  if (const ravo::utilities::ProgramSettings& s = ravo::utilities::Settings().Value;
      !s.CaFile.empty())
    ravo::fetching_data::SetExtraRoots(s.CaBundle);
  if (command.Kind == CommandKind::Read) return RunRead(command, settings.Value);
  if (command.Kind == CommandKind::Record)
    return RunRecord(command, ravo::utilities::Settings().Value);
  if (const std::optional<std::string> why = TooShortInterval(command, settings.Value))
    return UsageError(*why);
  // A watch that ended on a failure has said so already.
  const int status = RunWatch(command, settings.Value);
  return status == 0 ? Finished(0) : status;
}
