// Closing the window while fetch tasks finish. The frame loop's state must outlive every task:
// a task that finishes after `run` has returned still locks the vault, stores its entry and
// asks for a frame. Each round runs the real frame loop and window in a child process under a
// private Xvfb, starts a fetch whose page is held back by the server, closes the window, lets
// the page go (after the loop has ended, or at the same moment) and waits for the task to end.
// Under the sanitizers a task touching freed state ends the child with a report.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "base/clock.h"
#include "ravo/main/run.h"
#include "support/raw_server.h"
#include "support/sample_pages.h"
#include "support/screen.h"
#include "support/wait.h"
#include "support/window_kit.h"
#include "toolkit/window.h"

namespace {

using namespace ravo::testing;
using namespace std::chrono_literals;

Xvfb gX;
// Where the SuperSam button (the only office on plain http) is, laid out here as the program
// does, before any child is started.
toolkit::PointF gSupersam;

// Fetch tasks still running in this process, by thread name.
int RunningTasks() {
  int n = 0;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return -1;
  while (dirent* e = readdir(dir)) {
    std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string name;
    if (std::getline(comm, name) && name == "ravo-fetch") ++n;
  }
  closedir(dir);
  return n;
}

enum class Release { AfterTheLoopEnded, WithTheClose };

// Exit status: 0 when the task ended after the close without harm; 2 to 5 when a step did not
// happen in time; a sanitizer report ends the process its own way.
[[noreturn]] void Round(Release when) {
  std::atomic<bool> gate{false};
  std::atomic<int> requests{0};
  auto server = StartRawServer([&](RawServer& s, int fd) {
    if (ReadRequestHead(fd).empty()) return;
    requests.fetch_add(1);
    while (!gate.load() && !s.Stopping.load()) std::this_thread::sleep_for(1ms);
    const std::string page = kSupersamPage;
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) +
                    "\r\nConnection: close\r\n\r\n" + page);
  });
  // Every office at the holding server; Tadek's address is https, so this one speaks plain http.
  const std::string host = "127.0.0.1:" + std::to_string(server->Port);
  setenv("RAVO_TADEK_HOST", host.c_str(), 1);
  setenv("RAVO_KWADRAT_HOST", host.c_str(), 1);
  setenv("RAVO_SUPERSAM_HOST", host.c_str(), 1);
  setenv("DISPLAY", gX.Display.c_str(), 1);

  const base::Result<toolkit::Window*> created = toolkit::NewWindow();
  if (!created.Ok()) _exit(2);
  toolkit::Window* window = created.Value;
  toolkit::SetOptions(*window, {"Ravo", 1000, 1000});

  static std::atomic<bool> loopEnded{false};
  std::thread([window] {
    ravo::main::run(*window);
    loopEnded.store(true);
  }).detach();

  std::thread([when, &gate, &requests, &server] {
    const auto w = FindWindow(gX, "Ravo", 10s);
    if (!w) _exit(3);
    // The first frame must be on the screen before a click can meet a button.
    if (!WaitFor([&] { return Near(PixelOf(gX, *w, 2, 2), {100, 100, 0, 255}, 8); }, 10s)) {
      _exit(3);
    }
    ClickAt(gX, *w, int(gSupersam.X), int(gSupersam.Y));
    if (!WaitFor([&] { return requests.load() == 1; }, 10s)) _exit(4);

    if (when == Release::WithTheClose) gate.store(true);
    CloseWindow(gX, *w);
    if (!WaitFor([] { return loopEnded.load(); }, 10s)) _exit(5);
    gate.store(true);
    if (!WaitFor([] { return RunningTasks() == 0; }, 10s)) _exit(5);
    StopRawServer(*server);
    std::fflush(stdout);
    _exit(0);
  }).detach();

  toolkit::MainLoop(*window);
}

TEST(Shutdown, TasksThatFinishAsTheWindowClosesTouchNothingFreed) {
  ravo::utilities::AppState layout;
  const Frame f = LayDefault(layout, 1.0f);
  const auto area = Area(f.Ops, layout.SupersamButton);
  ASSERT_TRUE(area);
  gSupersam = {(area->X0 + area->X1) / 2.0f, (area->Y0 + area->Y1) / 2.0f};
  for (Release when : {Release::AfterTheLoopEnded, Release::WithTheClose}) {
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE(std::string(when == Release::WithTheClose ? "with the close" : "afterwards") +
                   ", round " + std::to_string(round));
      std::fflush(nullptr);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) Round(when);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      ASSERT_EQ(WEXITSTATUS(status), 0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  gX = StartXvfb();
  const int rc = RUN_ALL_TESTS();
  StopXvfb(gX);
  return rc;
}
