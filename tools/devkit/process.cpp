#include "devkit/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include "base/clock.h"

extern char** environ;

namespace ravo::devkit {

namespace {

using namespace std::chrono_literals;

// How long Stop waits for a signalled child before it kills it.
constexpr auto kStopGrace = 5s;

std::string_view NameOf(std::string_view setting) {
  return setting.substr(0, setting.find('='));
}

// The inherited environment without the names that `launch` removes or sets, then its settings
// (a name set twice keeps the later value).
std::vector<std::string> EnvironmentOf(const Launch& launch) {
  auto dropped = [&](std::string_view name) {
    for (const std::string& u : launch.Unset)
      if (u == name) return true;
    for (const std::string& kv : launch.Env)
      if (NameOf(kv) == name) return true;
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!dropped(NameOf(*e))) env.emplace_back(*e);
  for (size_t i = 0; i < launch.Env.size(); ++i) {
    bool setLater = false;
    for (size_t j = i + 1; j < launch.Env.size(); ++j)
      setLater = setLater || NameOf(launch.Env[j]) == NameOf(launch.Env[i]);
    if (!setLater) env.push_back(launch.Env[i]);
  }
  return env;
}

std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The descriptor that a stream of the child is pointed at: opened here, before the fork, so
// that the child only has to move it into place. -1 where it is left as it is (Sink::Inherit,
// and the pipe, made apart); -2 when it cannot be opened.
int OpenSink(Sink sink, const std::string& file) {
  int fd = -1;
  if (sink == Sink::Discard) fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (sink == Sink::File) fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (sink != Sink::Discard && sink != Sink::File) return -1;
  return fd >= 0 ? fd : -2;
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Tells the parent why the child could not become the program, and ends the child.
[[noreturn]] void FailInChild(int report) {
  const int e = errno;
  (void)!write(report, &e, sizeof e);
  _exit(127);
}

// The child's side of Start, between fork and exec: only async-signal-safe calls, since the
// starting process may have other threads. Reports a failure's errno on `report`.
[[noreturn]] void BecomeChild(const Launch& launch, pid_t parent, int in, int out, int err,
                              bool errToOut, int report, const char* path, char** argv,
                              char** envp) {
  if (launch.ParentDeathSignal != 0) {
    prctl(PR_SET_PDEATHSIG, launch.ParentDeathSignal);
    if (getppid() != parent) _exit(127);  // the parent ended before the signal was set up
  }
  if (launch.OwnGroup) setpgid(0, 0);
  // A fresh program starts with every signal unblocked and at its default.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  if (dup2(in, 0) < 0) FailInChild(report);
  if (out >= 0 && dup2(out, 1) < 0) FailInChild(report);
  if (errToOut ? dup2(1, 2) < 0 : (err >= 0 && dup2(err, 2) < 0)) FailInChild(report);
  if (!launch.Dir.empty() && chdir(launch.Dir.c_str()) != 0) FailInChild(report);
  execve(path, argv, envp);
  FailInChild(report);
}

}  // namespace

Process Start(const Launch& launch) {
  Process p;
  if (launch.Argv.empty()) return p;
  std::string path = launch.Argv[0];
  if (path.find('/') == std::string::npos) path = FindProgram(path);
  if (path.empty()) return p;
  std::vector<std::string> args = launch.Argv, env = EnvironmentOf(launch);
  std::vector<char*> argv = CStrings(args), envp = CStrings(env);

  int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int out = OpenSink(launch.Out, launch.OutFile);
  int err = launch.Err == Sink::Stdout ? -1 : OpenSink(launch.Err, launch.ErrFile);
  int pipeFds[2] = {-1, -1}, report[2] = {-1, -1};
  bool ready = in >= 0 && out != -2 && err != -2 && pipe2(report, O_CLOEXEC) == 0;
  if (ready && launch.Out == Sink::Pipe) {
    ready = pipe2(pipeFds, O_CLOEXEC) == 0;
    out = pipeFds[1];
  }
  const pid_t parent = getpid();
  if (ready) p.Pid = fork();
  if (p.Pid == 0) {
    BecomeChild(launch, parent, in, out, err, launch.Err == Sink::Stdout, report[1], path.c_str(),
                argv.data(), envp.data());
  }
  for (int* fd : {&in, &out, &err, &report[1]}) {
    if (*fd == -2) *fd = -1;
    CloseIfOpen(*fd);
  }
  if (p.Pid > 0) {
    if (launch.OwnGroup) setpgid(p.Pid, p.Pid);  // either side may get there first
    int childErrno = 0;
    ssize_t n;
    while ((n = read(report[0], &childErrno, sizeof childErrno)) < 0 && errno == EINTR) {
    }
    if (n > 0) {  // it never reached the program: reap it
      waitpid(p.Pid, nullptr, 0);
      p.Pid = -1;
    }
  }
  CloseIfOpen(report[0]);
  if (p.Pid > 0 && launch.Out == Sink::Pipe)
    p.Out = pipeFds[0];
  else
    CloseIfOpen(pipeFds[0]);
  p.OwnGroup = launch.OwnGroup;
  return p;
}

std::optional<int> Wait(Process& p, std::chrono::milliseconds limit, long* peakKb) {
  if (p.Pid <= 0) return std::nullopt;
  const auto end = base::Clock::now() + limit;
  for (;;) {
    int status = 0;
    rusage usage{};
    const pid_t r = wait4(p.Pid, &status, WNOHANG, &usage);
    if (r == p.Pid || (r < 0 && errno != EINTR)) {
      p.Pid = -1;
      if (r < 0) return std::nullopt;
      if (peakKb) *peakKb = usage.ru_maxrss;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (base::Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

std::optional<int> Stop(Process& p, int signal) {
  std::optional<int> status;
  if (p.Pid > 0) {
    const pid_t target = p.OwnGroup ? -p.Pid : p.Pid;
    const pid_t group = p.Pid;
    kill(target, signal);
    status = Wait(p, kStopGrace);
    if (p.Pid > 0) {
      kill(target, SIGKILL);
      status = Wait(p, kStopGrace);
    }
    // The leader is gone; so is whatever it left running in its group.
    if (p.OwnGroup) kill(-group, SIGKILL);
  }
  CloseIfOpen(p.Out);
  return status;
}

std::optional<std::string> ReadLine(Process& p, std::chrono::milliseconds limit) {
  if (p.Out < 0) return std::nullopt;
  const auto end = base::Clock::now() + limit;
  std::string& line = p.Partial;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - base::Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{p.Out, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char c;
    const ssize_t n = read(p.Out, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (c == '\n') return std::exchange(line, std::string());
    line.push_back(c);
  }
}

std::optional<int> RunToEnd(const Launch& launch, std::chrono::milliseconds limit) {
  Process p = Start(launch);
  if (p.Pid <= 0) return -1;
  std::optional<int> status = Wait(p, limit);
  if (!status) Stop(p, SIGKILL);
  return status;
}

int RunCommand(const std::vector<std::string>& argv, const std::string& outputFile) {
  Launch launch;
  launch.Argv = argv;
  if (!outputFile.empty()) launch.Out = Sink::File, launch.OutFile = outputFile;
  return RunToEnd(launch).value_or(-1);
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    std::string candidate(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    if (candidate.empty()) continue;
    candidate.append("/").append(name);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string MakeTempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

void RemoveTree(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

}  // namespace ravo::devkit
