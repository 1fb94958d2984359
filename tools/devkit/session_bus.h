// A private D-Bus session bus with the accessibility bus on it (at-spi2-core's
// at-spi-bus-launcher), for programs that a test or a measurement starts with its address: a
// screen reader's world without the desktop's.
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"
#include "devkit/process.h"

namespace ravo::devkit {

struct SessionBus {
  Process Daemon;       // dbus-daemon --session
  Process Launcher;     // at-spi-bus-launcher on it, once started
  std::string Address;  // DBUS_SESSION_BUS_ADDRESS
};

// Starts dbus-daemon with the session configuration on a private socket and waits for its
// address; fails when it does not give one within 20 s.
base::Result<SessionBus> StartSessionBus();
// Starts at-spi-bus-launcher on the bus, its settings in memory (never the user's), and waits
// until it owns org.a11y.Bus.
base::Result<void> StartAccessibilityBus(SessionBus& bus);
// Sets org.a11y.Status's IsEnabled, as a desktop's accessibility switch does.
base::Result<void> SetAccessibilityEnabled(const SessionBus& bus, bool enabled);
// "DBUS_SESSION_BUS_ADDRESS=..." for Launch::Env, plus the settings in memory.
std::vector<std::string> SessionBusEnv(const SessionBus& bus);
void StopSessionBus(SessionBus& bus);

}  // namespace ravo::devkit
