// Any bytes as the body of an office's answer: a loopback server sends them, and every office's
// reader fetches them through the shared HTTP client. No crash, no leak, no undefined
// behaviour; every outcome well formed and the same as reading the bytes without HTTP.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzzing/checks.h"

namespace {

// Serves the whole run. Never stopped: the client keeps its connection to it open until exit.
ravo::testing::BodyServer& Server() {
  static ravo::testing::BodyServer& s = *ravo::testing::StartBodyServer().release();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string broken =
      ravo::testing::CheckReaders({reinterpret_cast<const char*>(data), size}, Server());
  if (!broken.empty()) {
    std::fprintf(stderr, "%s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
