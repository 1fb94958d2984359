// What /proc tells of a running process: its threads, its TCP sockets and its memory.
#pragma once

#include <sys/types.h>

#include <optional>

namespace ravo::soak {

struct Figures {
  int Threads = 0;
  int TcpSockets = 0;  // its descriptors that are TCP sockets, over IPv4 or IPv6
  long VmHwmKb = 0;    // the peak resident set size
  long VmRssKb = 0;
};

// None when the process has ended meanwhile.
std::optional<Figures> FiguresOf(pid_t pid);

}  // namespace ravo::soak
