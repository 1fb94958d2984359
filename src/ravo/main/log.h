// The program's logger: fatal messages only, one line each on the standard error stream.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace ravo::main {

// "YYYY/MM/DD HH:MM:SS text", with a line end added when the text lacks one.
std::string FormatLogLine(const std::tm& local, std::string_view text);

// Writes the line for the current local time, then ends the process with exit status 1.
[[noreturn]] void Fatal(std::string_view text);

}  // namespace ravo::main
