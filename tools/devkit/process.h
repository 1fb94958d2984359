// The one way the development tools start other programs (the tests and their helpers, the demo
// offices, the soak and the measuring programs under bench/): an argument vector and a record of
// options, never a shell. Plus temporary folders and whole-file reads.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace ravo::devkit {

// Where one of the child's output streams goes.
enum class Sink {
  Discard,  // /dev/null
  Inherit,  // the starting process's own stream
  File,     // the file named beside it, created or emptied
  Pipe,     // a pipe whose reading end is the Process's Out (standard output only)
  Stdout,   // wherever the standard output goes (standard error only)
};

// What to start and how. The child's standard input is always /dev/null.
struct Launch {
  std::vector<std::string> Argv;   // Argv[0] without a '/' is looked up on PATH
  std::vector<std::string> Env;    // "NAME=value", set over the inherited environment
  std::vector<std::string> Unset;  // names taken out of the inherited environment first
  std::string Dir;                 // the working folder; empty: the caller's
  Sink Out = Sink::Discard;
  std::string OutFile;  // for Sink::File
  Sink Err = Sink::Stdout;
  std::string ErrFile;  // for Sink::File
  // A process group of its own: Stop then reaches whatever the child starts in turn.
  bool OwnGroup = false;
  // Sent to the child when the thread that started it ends, so that no child outlives a test
  // that crashed or was killed; 0 sends nothing.
  int ParentDeathSignal = SIGKILL;
};

struct Process {
  pid_t Pid = -1;  // -1: it did not start, or it has been waited for
  int Out = -1;    // the reading end of the standard output, with Sink::Pipe
  bool OwnGroup = false;
  std::string Partial;  // what ReadLine has read of a line whose end has not come yet
};

// Starts the child. Pid stays -1 when it cannot start (no such program, no fork).
Process Start(const Launch& launch);

// Waits up to `limit` for the child to end: its exit status, 128 + the signal that killed it,
// or none when it is still running (or was never started). Once it has ended, `peakKb` (when
// given) is set to its peak resident memory in KiB, as the kernel reports it to the waiting
// parent (ru_maxrss).
std::optional<int> Wait(Process& p, std::chrono::milliseconds limit, long* peakKb = nullptr);

// Sends `signal` (to its group with OwnGroup), waits up to 5 s for the end, then kills it; closes
// the pipe. Returns what Wait would. A process that is not running is left alone.
std::optional<int> Stop(Process& p, int signal = SIGTERM);

// One line of the child's piped standard output, without its line end; none at the end of the
// output or when no whole line came within `limit` (what came of the line is kept for the next
// call).
std::optional<std::string> ReadLine(Process& p, std::chrono::milliseconds limit);

// Starts the child and waits for its end: its status as Wait gives it; -1 when it could not
// start. `limit` bounds the wait; past it the child is killed and the result is none.
std::optional<int> RunToEnd(const Launch& launch,
                            std::chrono::milliseconds limit = std::chrono::minutes(5));

// RunToEnd for the common case: `argv` with its standard output and error in `outputFile`
// (discarded when empty). Its status as Wait gives it, or -1 when it could not start or did not
// end.
int RunCommand(const std::vector<std::string>& argv, const std::string& outputFile = "");

// The full path of the program `name` found on PATH, or empty when none is there.
std::string FindProgram(const std::string& name);

// A fresh private folder under the system's temporary folder; RemoveTree deletes it again.
std::string MakeTempDir(const std::string& prefix);
void RemoveTree(const std::string& dir);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);

}  // namespace ravo::devkit
