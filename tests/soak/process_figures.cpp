#include "soak/process_figures.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace ravo::soak {

namespace {

namespace fs = std::filesystem;

// A field of /proc/PID/status in kB ("VmHWM", "VmRSS"), or -1.
long StatusKb(const std::string& status, const std::string& field) {
  std::istringstream lines(status);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// The inodes of the TCP sockets in the process's network namespace (/proc/PID/net/tcp, tcp6:
// the tenth column, after a header line).
std::set<std::string> TcpInodes(const std::string& proc) {
  std::set<std::string> inodes;
  for (const char* table : {"/net/tcp", "/net/tcp6"}) {
    std::ifstream in(proc + table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string w;
      for (int i = 0; i < 10 && words >> w; ++i) {
      }
      inodes.insert(w);
    }
  }
  return inodes;
}

}  // namespace

std::optional<Figures> FiguresOf(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream statusFile(proc + "/status");
  std::stringstream status;
  status << statusFile.rdbuf();
  Figures f;
  f.VmHwmKb = StatusKb(status.str(), "VmHWM");
  f.VmRssKb = StatusKb(status.str(), "VmRSS");
  if (f.VmHwmKb < 0) return std::nullopt;
  std::error_code e;
  for (auto it = fs::directory_iterator(proc + "/task", e); !e && it != fs::directory_iterator();
       it.increment(e))
    ++f.Threads;
  // Its socket descriptors link to "socket:[INODE]".
  const std::set<std::string> tcp = TcpInodes(proc);
  for (auto it = fs::directory_iterator(proc + "/fd", e); !e && it != fs::directory_iterator();
       it.increment(e)) {
    std::error_code gone;  // a descriptor closed meanwhile
    const std::string target = fs::read_symlink(it->path(), gone).string();
    if (gone || target.rfind("socket:[", 0) != 0) continue;
    f.TcpSockets += tcp.count(target.substr(8, target.size() - 9));
  }
  if (f.Threads == 0) return std::nullopt;
  return f;
}

}  // namespace ravo::soak
