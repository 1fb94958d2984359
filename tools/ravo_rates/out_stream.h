// Standard output and standard error. Standard output is written so that nothing is lost unnoticed:
// every write and the final flush and close are checked. Output that cannot be written (a full
// disk) is a failure of the command; a reader that went away (`| head -1`) ends the command
// quietly, as it ends other command-line tools.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ravo::rates {

// The exit status after a reader closed the pipe: what a shell reports for a program that
// SIGPIPE ended, which is how it ends when SIGPIPE is not ignored.
inline constexpr int kClosedPipeStatus = 128 + 13;

// Why standard output could not be written, from the error number of the failed call. A closed
// pipe has no message: the command ends quietly.
struct OutputFailure {
  int Errno = 0;
  bool ClosedPipe() const;
  std::string Message() const;  // "cannot write the output: No space left on device"
};

// Whether standard output is a terminal (where colour may be wanted).
bool OutIsTerminal();

// Writes `text` to standard output and flushes it, so that a line of a watch reaches its
// reader at once. Nothing more is written after a failure: it is remembered and returned again.
// A stop signal (stop_wait.h) that interrupts a write that waits for a slow reader ends it with
// the error EINTR.
std::optional<OutputFailure> WriteOut(std::string_view text);

// Flushes and closes standard output; the failure of any write before it, or of the close.
std::optional<OutputFailure> FinishOut();

// Says why the output failed on standard error (nothing for a closed pipe) and returns the exit
// status: 1, or kClosedPipeStatus for a closed pipe.
int ReportOutputFailure(const OutputFailure& failure);

// Writes "ravo-rates: TEXT" as one line on the standard error stream, the text through
// TerminalText.
void Complain(std::string_view text);

}  // namespace ravo::rates
