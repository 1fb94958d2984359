#include "ravo/main/log.h"

#include <cstdio>
#include <cstdlib>

namespace ravo::main {

std::string FormatLogLine(const std::tm& local, std::string_view text) {
  char stamp[80];  // room for any int the fields may hold
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string line(stamp);
  line.append(text);
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  return line;
}

void Fatal(std::string_view text) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);  // the Windows CRT's form: destination first
#else
  localtime_r(&now, &local);
#endif
  const std::string line = FormatLogLine(local, text);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  // Other threads (fetch tasks, the window) may still run: leave without running destructors.
  std::_Exit(1);
}

}  // namespace ravo::main
