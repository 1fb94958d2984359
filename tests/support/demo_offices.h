// The demo offices (tools/demo) as a child process with fixed rates: the settings that point a
// program at them, and their mode switch.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ravo::testing {

struct DemoOffices {
  pid_t Pid = -1;
  std::vector<std::string> Env;  // NAME=value settings that point the program at them
  int Control = 0;               // port of the mode switch
  std::string StateDir;

  // Starts the demo binary (ravo-demo-offices) on free ports and waits until it is ready.
  explicit DemoOffices(const std::string& binary);
  ~DemoOffices();
  DemoOffices(const DemoOffices&) = delete;
  DemoOffices& operator=(const DemoOffices&) = delete;

  bool Ready() const { return Control > 0; }
  // Switches an office ("tadek", "kwadrat", "supersam") to a mode (ok, slow, fail, missing,
  // down); false when the demo refused.
  bool SetMode(const std::string& office, const std::string& mode);
};

}  // namespace ravo::testing
