// The real program, built with a store whose Kanit file is not a font, run on a private X
// display: it must write the parser's failure as one fatal line and exit with status 1 before
// it draws a frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>

#include "base/clock.h"
#include "ravo/main/fonts.h"

namespace {

// Reads from fd until end of file or the deadline; false on time-out.
bool ReadAll(int fd, std::string& out, base::Clock::time_point deadline,
             bool untilNewline = false) {
  char buf[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - base::Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return true;
    out.append(buf, static_cast<size_t>(n));
    if (untilNewline && out.find('\n') != std::string::npos) return true;
  }
}

// Xvfb on the first free display, which it reports through -displayfd.
struct Xvfb {
  pid_t Pid = -1;
  std::string Display;

  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    Pid = fork();
    if (Pid == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1), dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
             "1280x1024x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    const bool got =
        Pid > 0 && ReadAll(fds[0], number, base::Clock::now() + std::chrono::seconds(20), true);
    close(fds[0]);
    if (!got || number.empty() || number[0] < '0' || number[0] > '9') return false;
    Display = ":" + number.substr(0, number.find('\n'));
    return true;
  }
  ~Xvfb() {
    if (Pid <= 0) return;
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
  }
};

struct Outcome {
  bool Finished = false;
  int Status = -1;
  std::string Err;
};

Outcome RunProgram(const std::string& display) {
  int err[2];
  if (pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(err[0]);
    dup2(err[1], 2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    setenv("DISPLAY", display.c_str(), 1);
    execl(RAVO_NOT_A_FONT_EXE, RAVO_NOT_A_FONT_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  Outcome o;
  o.Finished = ReadAll(err[0], o.Err, base::Clock::now() + std::chrono::seconds(30));
  close(err[0]);
  if (!o.Finished) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) o.Status = WEXITSTATUS(status);
  return o;
}

TEST(NotAFontStore, CollectionReturnsTheParsersFailure) {
  const auto r = ravo::main::loadFontCollection();
  ASSERT_FALSE(r.Ok());
  EXPECT_TRUE(r.Value.empty());
  EXPECT_EQ(r.Error->Text,
            "Failed to parse font: the data ends before a font's tables do: it is cut short or "
            "not a font");
}

TEST(NotAFontStore, ProgramLogsTheParsersFailureAndExits1) {
  Xvfb x;
  ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  const Outcome o = RunProgram(x.Display);
  ASSERT_TRUE(o.Finished) << "the program did not exit";
  EXPECT_EQ(o.Status, 1);
  // Exactly one line: the fatal message, and nothing from a frame loop that ran.
  EXPECT_TRUE(std::regex_match(
      o.Err, std::regex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                        "Failed to parse font: the data ends before a font's tables do: it is "
                        "cut short or not a font\n")))
      << o.Err;
}

}  // namespace
