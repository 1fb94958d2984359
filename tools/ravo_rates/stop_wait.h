// Waiting without using the processor: until a time, until another thread says its work is
// done, or until Ctrl+C (SIGINT) or SIGTERM asks the program to stop. The signals are caught
// only to be noted; the waiting thread acts on them, between its steps, so that a stop never
// cuts a line of output or a write to the history in half.
#pragma once

#include <chrono>
#include <optional>

namespace ravo::rates {

// Catches SIGINT and SIGTERM from now on. False when that cannot be arranged.
bool CatchStopSignals();

enum class WaitEnd { Time, Woken, Stopped };

struct WaitOutcome {
  WaitEnd End = WaitEnd::Time;
  int Signal = 0;  // with Stopped: which signal
};

// Blocks until `until` (none: no time limit), a Wake, or a stop signal, whichever comes first;
// a stop signal that came before the call ends it at once.
WaitOutcome WaitForStop(std::optional<std::chrono::steady_clock::time_point> until);

// Ends one WaitForStop, from any thread.
void Wake();

// The stop signal that has come, or 0: for a caller whose blocking call a signal interrupted.
int PendingStopSignal();

// Ends the program as `signal` would have ended it (the shell reports 128 + its number: 130
// for SIGINT, 143 for SIGTERM), once the caller has finished what it was writing.
[[noreturn]] void EndBySignal(int signal);

}  // namespace ravo::rates
