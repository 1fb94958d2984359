#include "support/demo_offices.h"

#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "support/process.h"

namespace ravo::testing {

DemoOffices::DemoOffices(const std::string& binary) : StateDir(MakeTempDir("ravo-demo-")) {
  int out[2];
  if (pipe(out) != 0) return;
  Pid = fork();
  if (Pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(out[1], 1);
    close(out[0]);
    execl(binary.c_str(), binary.c_str(), "--base-port", "0", "--state-dir", StateDir.c_str(),
          "--steady", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  // The demo prints one line of shell settings, then "ready".
  FILE* f = fdopen(out[0], "r");
  char line[1024];
  std::string settings;
  bool ready = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::string(line) == "ready\n") {
      ready = true;
      break;
    }
    settings = line;
  }
  std::fclose(f);
  if (!ready) return;
  std::istringstream words(settings);
  std::string w;
  while (words >> w) {
    if (w == "export") continue;
    if (w.rfind("RAVO_DEMO_CONTROL=", 0) == 0) {
      Control = std::stoi(w.substr(18));
    } else {
      Env.push_back(w);
    }
  }
}

DemoOffices::~DemoOffices() {
  if (Pid > 0) {
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
  }
  RemoveTree(StateDir);
}

bool DemoOffices::SetMode(const std::string& office, const std::string& mode) {
  httplib::Client c("127.0.0.1", Control);
  const auto r = c.Get("/mode?office=" + office + "&set=" + mode);
  return r && r->status == 200;
}

}  // namespace ravo::testing
