// What the ratio measurements stand on: the node packages of the reference reader, and the
// loopback page server whose pages every reader fetches.
#pragma once

#include <string>

#include "base/failure.h"
#include "devkit/process.h"

namespace ravo::bench {

// parse5 and css-select with every package they pull in, at fixed versions, installed with npm
// into `dir` unless the same list is there already; then the reader script `script` is copied
// beside them, since node looks for packages next to the script. Says on standard output when it
// installs.
base::Result<void> PrepareNodeReader(const std::string& dir, const std::string& script);

struct PageServer {
  devkit::Process Proc;
  int Port = 0;
};

// Starts bench_page_server (`binary`) with its pages also saved into `saveDir` and its standard
// error in `logFile`; waits up to 10 s for it to name its port.
base::Result<PageServer> StartPageServer(const std::string& binary, const std::string& saveDir,
                                         const std::string& logFile);

}  // namespace ravo::bench
