#include "stop_wait.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>

#include <condition_variable>
#include <mutex>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace ravo::rates {

#if defined(_WIN32)

namespace {

// The console's control handler runs on a thread of its own, so it may take a lock.
std::mutex gMu;
std::condition_variable gChanged;
int gStopSignal = 0;
int gWakes = 0;

BOOL WINAPI OnConsoleControl(DWORD event) {
  std::lock_guard lock(gMu);
  gStopSignal = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
  gChanged.notify_all();
  return TRUE;
}

}  // namespace

bool CatchStopSignals() {
  return SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
}

WaitOutcome WaitForStop(std::optional<std::chrono::steady_clock::time_point> until) {
  std::unique_lock lock(gMu);
  for (;;) {
    if (gStopSignal != 0) return {WaitEnd::Stopped, gStopSignal};
    if (gWakes > 0) {
      --gWakes;
      return {WaitEnd::Woken, 0};
    }
    if (!until)
      gChanged.wait(lock);
    else if (gChanged.wait_until(lock, *until) == std::cv_status::timeout && gStopSignal == 0 &&
             gWakes == 0)
      return {WaitEnd::Time, 0};
  }
}

void Wake() {
  std::lock_guard lock(gMu);
  ++gWakes;
  gChanged.notify_all();
}

int PendingStopSignal() {
  std::lock_guard lock(gMu);
  return gStopSignal;
}

void EndBySignal(int signal) {
  std::_Exit(128 + signal);
}

#else

namespace {

// The handler writes the signal's number into this pipe, which the waiting thread polls: the
// one thing a handler may safely do. A second pipe carries the wake-ups.
int gSignalPipe[2] = {-1, -1};
int gWakePipe[2] = {-1, -1};
volatile sig_atomic_t gPendingSignal = 0;

void OnStopSignal(int signal) {
  const int saved = errno;
  gPendingSignal = signal;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &number, 1);
  errno = saved;
}

bool MakePipe(int ends[2]) {
  if (pipe(ends) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    fcntl(ends[i], F_SETFD, FD_CLOEXEC);
    fcntl(ends[i], F_SETFL, fcntl(ends[i], F_GETFL) | O_NONBLOCK);
  }
  return true;
}

}  // namespace

bool CatchStopSignals() {
  if (gSignalPipe[0] >= 0) return true;
  if (!MakePipe(gSignalPipe) || !MakePipe(gWakePipe)) return false;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

WaitOutcome WaitForStop(std::optional<std::chrono::steady_clock::time_point> until) {
  for (;;) {
    int timeout = -1;
    if (until) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now());
      // poll takes an int of milliseconds: a longer wait is taken in pieces of about 24 days.
      timeout = static_cast<int>(std::clamp<long long>(left.count(), 0, 0x7fffffff));
    }
    pollfd fds[2] = {{gSignalPipe[0], POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
    const int ready = poll(fds, 2, timeout);
    // poll fails only without memory or on a bad argument: then waiting is over, as if asked to
    // stop, rather than turning into a busy loop.
    if (ready < 0 && errno != EINTR) return {WaitEnd::Stopped, SIGTERM};
    if (fds[0].revents & POLLIN) {
      unsigned char number = 0;
      if (read(gSignalPipe[0], &number, 1) == 1) return {WaitEnd::Stopped, number};
    }
    if (fds[1].revents & POLLIN) {
      unsigned char byte = 0;
      if (read(gWakePipe[0], &byte, 1) == 1) return {WaitEnd::Woken, 0};
    }
    if (until && std::chrono::steady_clock::now() >= *until) return {WaitEnd::Time, 0};
  }
}

void Wake() {
  const unsigned char byte = 1;
  [[maybe_unused]] const ssize_t written = write(gWakePipe[1], &byte, 1);
}

int PendingStopSignal() {
  return gPendingSignal;
}

void EndBySignal(int signal) {
  // The default action, so that a shell sees the program ended by the signal (and a shell
  // script that ran it stops on Ctrl+C too).
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  std::_Exit(128 + signal);
}

#endif

}  // namespace ravo::rates
