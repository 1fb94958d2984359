#include "out_stream.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "base/terminal_text.h"
#include "stop_wait.h"
#include "translate.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ravo::rates {
namespace {

// The first failure to write standard output; nothing is written after it.
std::optional<OutputFailure> gFailed;
bool gClosed = false;

std::optional<OutputFailure> Failed() {
  gFailed = OutputFailure{errno != 0 ? errno : EIO};
  return gFailed;
}

}  // namespace

bool OutIsTerminal() {
#if defined(_WIN32)
  return _isatty(1) != 0;
#else
  return isatty(1) != 0;
#endif
}

bool OutputFailure::ClosedPipe() const {
  return Errno == EPIPE;
}

std::string OutputFailure::Message() const {
  return Tr("cannot write the output: {why}", {{"why", std::generic_category().message(Errno)}});
}

std::optional<OutputFailure> WriteOut(std::string_view text) {
  if (gFailed || gClosed) return gFailed;
  errno = 0;
#if defined(_WIN32)
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
    return Failed();
  if (std::fflush(stdout) != 0) return Failed();
#else
  // Straight to the descriptor, which a signal may interrupt while a reader is slow: the write
  // goes on, unless it was a stop, which the caller then acts on (the failure's error is EINTR).
  while (!text.empty()) {
    const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR && PendingStopSignal() == 0) continue;
    return Failed();
  }
#endif
  return std::nullopt;
}

std::optional<OutputFailure> FinishOut() {
  if (gFailed || gClosed) return gFailed;
  gClosed = true;
  errno = 0;
  // A file system may report a failed write only when the file is closed (NFS, for one).
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) return Failed();
  if (std::fclose(stdout) != 0) return Failed();
  return std::nullopt;
}

int ReportOutputFailure(const OutputFailure& failure) {
  if (failure.ClosedPipe()) return kClosedPipeStatus;
  Complain(failure.Message());
  return 1;
}

void Complain(std::string_view text) {
  std::fprintf(stderr, "ravo-rates: %s\n", base::TerminalText(text).c_str());
}

}  // namespace ravo::rates
