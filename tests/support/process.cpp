/*
 * Starts child processes with posix_spawn, waits for or ends them, and handles the temporary files
 * that tests use around them. RunCommand is StartProcess followed by a wait; a caller of
 * StartProcess must end the child with StopProcess so that it is reaped.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

extern char** environ;

namespace ravo::testing {

pid_t StartProcess(const std::vector<std::string>& argv, const std::string& outputFile) {
  std::vector<char*> args;
  // The pointers borrow from `argv`, which outlives the spawn call; the list must end in a null
  // pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const char* out = outputFile.empty() ? "/dev/null" : outputFile.c_str();
  // The actions run in order: output is opened first and then duplicated as standard error, so
  // both share one file offset and do not overwrite each other.
  posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, with 0 for success.
  return rc == 0 ? pid : -1;
}

int RunCommand(const std::vector<std::string>& argv, const std::string& outputFile) {
  const pid_t pid = StartProcess(argv, outputFile);
  if (pid < 0) return -1;
  int status = 0;
  // A signal can interrupt the wait, which is then repeated.
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    // For "/usr/bin::/bin" this tries /usr/bin, skips the empty entry, then tries /bin.
    rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

void StopProcess(pid_t pid) {
  // kill treats 0 and negative ids as groups of processes, so the -1 of a failed start must not
  // reach it.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

std::string MakeTempDir(const std::string& prefix) {
  // mkdtemp replaces the six X characters in place, so `pattern` becomes the folder's real path.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

void RemoveTree(const std::string& dir) {
  // With an error code given, remove_all reports failures there instead of throwing.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

}  // namespace ravo::testing
