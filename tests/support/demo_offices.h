// The demo offices (tools/demo) as a child process with fixed rates: the settings that point a
// program at them, their mode switch and their count of requests in flight.
#pragma once

#include <string>
#include <vector>

#include "devkit/process.h"

namespace ravo::testing {

struct DemoOffices {
  devkit::Process Proc;
  std::vector<std::string> Env;  // NAME=value settings that point the program at them
  int Control = 0;               // port of the mode switch
  std::string StateDir;

  // Starts the demo binary (ravo-demo-offices) with fixed rates on free ports, its standard
  // error the caller's, and waits until it is ready.
  explicit DemoOffices(const std::string& binary);
  // The same with the caller's own launch: it names the binary (after any program that runs
  // it) and options such as --steady, and says where standard error goes; the ports, the state
  // folder and the pipe for the settings are added here.
  explicit DemoOffices(devkit::Launch launch);
  ~DemoOffices();
  DemoOffices(const DemoOffices&) = delete;
  DemoOffices& operator=(const DemoOffices&) = delete;

  bool Ready() const { return Control > 0; }
  // Switches an office (by its key in the office table) to a mode (ok, slow, fail, missing,
  // down); false when the demo refused.
  bool SetMode(const std::string& office, const std::string& mode);
  // The requests that the office is answering at this moment (a slow one holds each for 3 s);
  // -1 when the demo did not say.
  int InFlight(const std::string& office);
};

}  // namespace ravo::testing
