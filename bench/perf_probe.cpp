// perf_probe: times one run of a program the same way whatever the program, for the ratio
// measurements (bench/ratios/perf_ratios.cpp), which run pairs of programs alternately through it.
//
//   perf_probe window [OPTIONS] -- PROGRAM [ARGS...]
//     Starts a window program on the X display named by DISPLAY and watches the screen: the first
//     frame counts as shown when the top-level window titled --title (default "Ravo") has the
//     colour --color (default 100,100,0, the top of Ravo's background) at --pixel (default 2,0).
//     Prints "first_frame_ms=T rss_at_frame_kb=R faults_at_frame=F cpu_at_frame_ms=C vmrss_kb=S
//     vmhwm_kb=H", T from just before the fork to the frame seen on the screen, R, F (the page
//     faults that needed no disk) and C (the CPU time of its threads) read from /proc when the
//     frame is seen, S and H (VmRSS and VmHWM) --settle ms (default 500) after it; then kills
//     the program.
//     --smaps FILE keeps a copy of the program's /proc/PID/smaps from that moment.
//     --column: the window titled --title is a compositor's output (weston's, nested in the X
//     server) and the program a Wayland client somewhere on it: the frame counts as shown when
//     any pixel of the output's middle column has the colour.
//   perf_probe run [--stdout FILE] [--any-status] -- PROGRAM [ARGS...]
//     Runs a program to its end with its output in FILE (default /dev/null) and prints
//     "wall_ms=T cpu_ms=C maxrss_kb=M", T from just before the fork to the end of the wait. C is
//     the CPU time (user and system) of the program and of every process it waited for (both
//     sides of a shell's pipeline), M the peak resident memory of the largest of them, as wait4
//     tells them; M counts what the process that forked it held at the fork (the kernel keeps
//     the larger peak across exec): the probe is small, so M is the program's own. With
//     --any-status any exit status is a run, and the line ends in " status=S".
//
// Both give up after --timeout ms (default 20000). The exit status is 0 when the program
// showed its frame (window) or exited with status 0 (run; any status with --any-status), else 1
// with the reason on stderr; 2 for a usage error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devkit/options.h"
#include "devkit/x_windows.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Options {
  std::string Mode;
  std::string Title = "Ravo";
  int PixelX = 2, PixelY = 0;
  int Color[3] = {100, 100, 0};
  std::chrono::milliseconds Settle{500};
  std::chrono::milliseconds Timeout{20000};
  std::string Smaps;
  bool Column = false;
  bool AnyStatus = false;
  std::string Stdout = "/dev/null";
  std::vector<std::string> Program;
};

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "perf_probe: %s\n", why.c_str());
  std::exit(1);
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr ravo::devkit::OptionRule kOptions[] = {
    {"--title", "TITLE", ""}, {"--pixel", "X,Y", ""},   {"--color", "R,G,B", ""},
    {"--settle", "MS", ""},   {"--timeout", "MS", ""},  {"--smaps", "FILE", ""},
    {"--column", "", ""},     {"--stdout", "FILE", ""}, {"--any-status", "", ""},
};
const ravo::devkit::CommandSpec kSpec{"perf_probe", kOptions, "window|run -- PROGRAM [ARGS...]"};

Options ParseOptions(int argc, char** argv) {
  const ravo::devkit::CommandLine line = ravo::devkit::ReadCommandLineOrExit(kSpec, argc, argv);
  Options o;
  if (line.Operands.empty()) ravo::devkit::ExitWithUsage(kSpec, "no mode");
  o.Mode = line.Operands[0];
  if (o.Mode != "window" && o.Mode != "run")
    ravo::devkit::ExitWithUsage(kSpec, "unknown mode " + o.Mode);
  o.Program.assign(line.Operands.begin() + 1, line.Operands.end());
  if (o.Program.empty()) ravo::devkit::ExitWithUsage(kSpec, "no program to run");
  auto ms = [](const ravo::devkit::GivenOption& g) {
    const std::optional<uint64_t> n = ravo::devkit::WholeNumber(g.Value, 0, 3600 * 1000);
    if (!n) ravo::devkit::ExitWithUsage(kSpec, "bad " + std::string(g.Rule->Name) + " " + g.Value);
    return std::chrono::milliseconds(*n);
  };
  for (const ravo::devkit::GivenOption& g : line.Options) {
    const std::string_view name = g.Rule->Name;
    const std::string& v = g.Value;
    if (name == "--title") {
      o.Title = v;
    } else if (name == "--pixel") {
      if (std::sscanf(v.c_str(), "%d,%d", &o.PixelX, &o.PixelY) != 2)
        ravo::devkit::ExitWithUsage(kSpec, "bad --pixel " + v);
    } else if (name == "--color") {
      if (std::sscanf(v.c_str(), "%d,%d,%d", &o.Color[0], &o.Color[1], &o.Color[2]) != 3)
        ravo::devkit::ExitWithUsage(kSpec, "bad --color " + v);
    } else if (name == "--settle") {
      o.Settle = ms(g);
    } else if (name == "--timeout") {
      o.Timeout = ms(g);
    } else if (name == "--smaps") {
      o.Smaps = v;
    } else if (name == "--column") {
      o.Column = true;
    } else if (name == "--stdout") {
      o.Stdout = v;
    } else if (name == "--any-status") {
      o.AnyStatus = true;
    }
  }
  return o;
}

// Forks and runs the program with its standard output in `out`; the child dies with the probe.
pid_t Start(const Options& o, const std::string& out) {
  const pid_t pid = fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) dup2(fd, 1);
    std::vector<char*> args;
    for (const std::string& a : o.Program) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::fprintf(stderr, "perf_probe: cannot run %s: %s\n", args[0], std::strerror(errno));
    _exit(127);
  }
  return pid;
}

// A field of /proc/PID/status in kB ("VmRSS", "VmHWM"), or -1.
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return -1;
}

// The minor page faults of the whole process so far (/proc/PID/stat, field 10), or -1.
long MinorFaults(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold spaces and parentheses: the fields start after the last ')'.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 10 && fields >> field; ++i)
    if (i == 10) return std::strtol(field.c_str(), nullptr, 10);
  return -1;
}

// The time all the process's threads have run on a CPU so far, in ms (the first field of each
// /proc/PID/task/TID/schedstat, in ns), or -1. Less moved by the machine's load than the wall
// time, though not untouched by it.
double CpuMs(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return -1;
  long long ns = 0;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + e->d_name + "/schedstat");
    long long onCpu = 0;
    if (in >> onCpu) ns += onCpu;
  }
  closedir(dir);
  return static_cast<double>(ns) / 1e6;
}

bool Matches(XImage* img, int x, int y, const Options& o) {
  const unsigned long v = XGetPixel(img, x, y);
  const int got[3] = {static_cast<int>((v & img->red_mask) >> 16),
                      static_cast<int>((v & img->green_mask) >> 8),
                      static_cast<int>(v & img->blue_mask)};
  for (int c = 0; c < 3; ++c)
    if (std::abs(got[c] - o.Color[c]) > 3) return false;
  return true;
}

bool PixelIs(Display* d, Window w, const Options& o) {
  int x = o.PixelX, y = o.PixelY, height = 1;
  if (o.Column) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return false;
    x = a.width / 2, y = 0, height = a.height;
  }
  XImage* img = XGetImage(d, w, x, y, 1, height, AllPlanes, ZPixmap);
  if (!img) return false;
  bool found = false;
  for (int row = 0; row < height && !found; ++row) found = Matches(img, 0, row, o);
  XDestroyImage(img);
  return found;
}

void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from);
  std::ofstream out(to);
  out << in.rdbuf();
}

int RunWindow(const Options& o) {
  // The connection is made before the clock starts: only the program's own work is timed.
  Display* d = ravo::devkit::OpenDisplay(nullptr);
  if (!d) Fail("cannot open the X display (is DISPLAY set?)");

  std::optional<Window> window;
  if (o.Column) {
    // The output may still show the window of the run before for a moment: wait until it no
    // longer does, so that only the new program's frame is seen.
    const Clock::time_point until = Clock::now() + 5s;
    for (;;) {
      if (const auto t = ravo::devkit::MappedTopLevel(d, o.Title)) window = t->Id;
      if (window && !PixelIs(d, *window, o)) break;
      if (Clock::now() > until) Fail("the output still shows the colour before the start");
      std::this_thread::sleep_for(5ms);
    }
  }
  const Clock::time_point start = Clock::now();
  const pid_t pid = Start(o, "/dev/null");
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      Fail(o.Program[0] + " ended before its first frame was seen");
    if (!window)
      if (const auto t = ravo::devkit::MappedTopLevel(d, o.Title)) window = t->Id;
    if (window && PixelIs(d, *window, o)) break;
    if (Clock::now() - start > o.Timeout) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      Fail(window ? "the window never showed the expected colour"
                  : "no window titled \"" + o.Title + "\" appeared");
    }
    std::this_thread::sleep_for(1ms);
  }
  const double ms = MsSince(start);
  const long rssAtFrame = StatusKb(pid, "VmRSS");
  const long faultsAtFrame = MinorFaults(pid);
  const double cpuAtFrame = CpuMs(pid);
  std::this_thread::sleep_for(o.Settle);
  const long rss = StatusKb(pid, "VmRSS");
  const long hwm = StatusKb(pid, "VmHWM");
  if (!o.Smaps.empty()) CopyFile("/proc/" + std::to_string(pid) + "/smaps", o.Smaps);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(d);
  std::printf(
      "first_frame_ms=%.1f rss_at_frame_kb=%ld faults_at_frame=%ld cpu_at_frame_ms=%.1f "
      "vmrss_kb=%ld vmhwm_kb=%ld\n",
      ms, rssAtFrame, faultsAtFrame, cpuAtFrame, rss, hwm);
  return 0;
}

volatile sig_atomic_t gTimedOut = 0;
pid_t gChild = -1;

int RunToEnd(const Options& o) {
  // A blocking wait, so the probe takes no core from the program; an alarm ends a run that
  // hangs.
  signal(SIGALRM, [](int) {
    gTimedOut = 1;
    if (gChild > 0) kill(gChild, SIGKILL);
  });
  const Clock::time_point start = Clock::now();
  const pid_t pid = Start(o, o.Stdout);
  gChild = pid;
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(o.Timeout).count();
  alarm(static_cast<unsigned>(std::max<long long>(1, seconds)));
  int status = 0;
  rusage usage{};
  pid_t r;
  do {
    r = wait4(pid, &status, 0, &usage);
  } while (r < 0 && errno == EINTR);
  const double ms = MsSince(start);
  alarm(0);
  if (r != pid) Fail("lost the child process");
  if (gTimedOut) Fail(o.Program[0] + " did not end in time");
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (exitStatus != 0 && !o.AnyStatus)
    Fail(o.Program[0] + " failed (status " + std::to_string(exitStatus) + ")");
  const auto msOf = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  std::printf("wall_ms=%.1f cpu_ms=%.1f maxrss_kb=%ld", ms,
              msOf(usage.ru_utime) + msOf(usage.ru_stime), usage.ru_maxrss);
  if (o.AnyStatus) std::printf(" status=%d", exitStatus);
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  return o.Mode == "window" ? RunWindow(o) : RunToEnd(o);
}
