// Running helper programs from tests: argument lists only, never a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ravo::testing {

// Runs `argv` to its end and returns its exit status (-1 when it could not start or was killed).
// `outputFile`, when not empty, receives the program's standard output and error.
int RunCommand(const std::vector<std::string>& argv, const std::string& outputFile = "");

// The full path of the program `name` found on PATH, or empty when none is there.
std::string FindProgram(const std::string& name);

// Starts `argv` in the background with its output sent to `outputFile` (or discarded when empty).
// Returns the process id, or -1.
pid_t StartProcess(const std::vector<std::string>& argv, const std::string& outputFile = "");

// Ends a process started by StartProcess and waits for it.
void StopProcess(pid_t pid);

// A fresh private folder under the system's temporary folder; RemoveTree deletes it again.
std::string MakeTempDir(const std::string& prefix);
void RemoveTree(const std::string& dir);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);

}  // namespace ravo::testing
