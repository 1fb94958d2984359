// A small AT-SPI client for the tests, on libatspi (at-spi2-core's client library, what screen
// readers use): the test process joins a private session bus with the accessibility bus on it,
// finds a program's application by its process, walks its tree and hears its events.
#pragma once

#include <atspi/atspi.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "devkit/session_bus.h"

namespace ravo::testing {

// The session bus with accessibility enabled, joined by this process. Made once per process
// (libatspi connects once); stops the test program when it cannot be had.
const devkit::SessionBus& AccessibilityBus();

// One node as the client sees it.
struct Seen {
  AtspiAccessible* Object = nullptr;  // held by Tree
  std::string Role, Name, Description;
  std::vector<std::string> States;  // "checked", "focused", ...
  std::vector<std::string> Actions;
  int X = 0, Y = 0, W = 0, H = 0;  // its extents in screen coordinates (-1 without a component)
  int Depth = 0;
  bool Has(const std::string& state) const;
};

// The tree of the program with process `pid`, read afresh (its cache cleared), depth first; empty
// when it is not on the bus.
std::vector<Seen> ReadTree(pid_t pid);
// The same, waiting up to `timeout` for `ready` to hold.
std::vector<Seen> ReadTreeWhen(pid_t pid,
                               const std::function<bool(const std::vector<Seen>&)>& ready,
                               std::chrono::milliseconds timeout);
// One line per node: "  [radio button] 'English' checked,focusable (x,y w×h) click".
std::string Transcript(const std::vector<Seen>& tree);
void Release(std::vector<Seen>& tree);

// The first node of the role with the name, or null.
const Seen* FindSeen(const std::vector<Seen>& tree, const std::string& role,
                     const std::string& name);

// Runs the action named `name` of the node; false when it has none or the call failed.
bool DoAction(const Seen& node, const std::string& name);
// The text of a node's text interface.
std::string TextOf(const Seen& node);

// The events of the types given ("object:state-changed", ...) from the program with process
// `pid`, as lines "type(detail1) role 'name' data", heard while the main loop is served.
struct Events {
  Events(pid_t pid, const std::vector<std::string>& types);
  ~Events();
  Events(const Events&) = delete;
  Events& operator=(const Events&) = delete;
  // Serves the main loop until `done` holds for the lines heard so far, or the time is up.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& done,
               std::chrono::milliseconds timeout);
  std::vector<std::string> Lines;
  pid_t Pid;
  std::vector<std::string> Types;
  AtspiEventListener* Listener = nullptr;
};

// Serves the main loop for `time`.
void Serve(std::chrono::milliseconds time);

}  // namespace ravo::testing
