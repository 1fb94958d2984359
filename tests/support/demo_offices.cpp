#include "support/demo_offices.h"

#include <httplib.h>

#include <chrono>
#include <sstream>

namespace ravo::testing {

namespace {

devkit::Launch SteadyDemo(const std::string& binary) {
  devkit::Launch launch;
  launch.Argv = {binary, "--steady"};
  launch.Err = devkit::Sink::Inherit;
  return launch;
}

}  // namespace

DemoOffices::DemoOffices(const std::string& binary) : DemoOffices(SteadyDemo(binary)) {}

DemoOffices::DemoOffices(devkit::Launch launch) : StateDir(devkit::MakeTempDir("ravo-demo-")) {
  launch.Argv.insert(launch.Argv.end(), {"--base-port", "0", "--state-dir", StateDir});
  launch.Out = devkit::Sink::Pipe;
  // A group of its own: stopping it also stops the TLS fronts that it starts.
  launch.OwnGroup = true;
  launch.ParentDeathSignal = SIGTERM;
  Proc = Start(launch);
  // The demo prints one line of shell settings, then "ready"; making its certificates first
  // takes openssl a moment.
  std::string settings;
  for (;;) {
    const std::optional<std::string> line = ReadLine(Proc, std::chrono::seconds(60));
    if (!line) return;
    if (*line == "ready") break;
    settings = *line;
  }
  std::istringstream words(settings);
  std::string w;
  while (words >> w) {
    if (w == "export") continue;
    if (w.rfind("RAVO_DEMO_CONTROL=", 0) == 0)
      Control = std::stoi(w.substr(18));
    else
      Env.push_back(w);
  }
}

DemoOffices::~DemoOffices() {
  devkit::Stop(Proc);
  devkit::RemoveTree(StateDir);
}

bool DemoOffices::SetMode(const std::string& office, const std::string& mode) {
  httplib::Client c("127.0.0.1", Control);
  c.set_read_timeout(30);  // stopping an office waits out its idle connections
  const auto r = c.Get("/mode?office=" + office + "&set=" + mode);
  return r && r->status == 200;
}

int DemoOffices::InFlight(const std::string& office) {
  httplib::Client c("127.0.0.1", Control);
  const auto r = c.Get("/in-flight?office=" + office);
  if (!r || r->status != 200) return -1;
  try {
    return std::stoi(r->body);
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace ravo::testing
