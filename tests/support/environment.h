// The test process's own environment, set from "NAME=value" settings as a program is given them.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace ravo::testing {

// Sets each "NAME=value" of `settings` in this process's environment, replacing what was there,
// so that what runs in the test itself sees the same settings as the program it starts.
inline void SetEnvironment(const std::vector<std::string>& settings) {
  for (const std::string& kv : settings) {
    const size_t eq = kv.find('=');
    setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
  }
}

}  // namespace ravo::testing
