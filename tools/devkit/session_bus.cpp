/*
 * Runs a private dbus-daemon, and on request the accessibility launcher, as child processes, and
 * talks to them by running dbus-send. StartSessionBus must succeed first, since the address it
 * reads is what the other calls hand to their children through SessionBusEnv. SessionBus has no
 * destructor that ends its children, so the caller finishes with StopSessionBus.
 */
#include "devkit/session_bus.h"

#include <chrono>
#include <thread>

namespace ravo::devkit {

using namespace std::chrono_literals;

namespace {

// dbus-send with the bus's address; its status (0 when the call was answered).
int Send(const SessionBus& bus, std::vector<std::string> args) {
  Launch launch;
  launch.Argv = {"dbus-send", "--session", "--print-reply"};
  launch.Argv.insert(launch.Argv.end(), args.begin(), args.end());
  launch.Env = SessionBusEnv(bus);
  launch.Err = Sink::Discard;
  // A dbus-send that cannot start or passes 10 s counts as -1, so callers need only compare with
  // 0.
  return RunToEnd(launch, 10s).value_or(-1);
}

}  // namespace

std::vector<std::string> SessionBusEnv(const SessionBus& bus) {
  return {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address, "GSETTINGS_BACKEND=memory"};
}

base::Result<SessionBus> StartSessionBus() {
  SessionBus bus;
  Launch launch;
  // --nofork keeps the daemon as the very child that Stop signals, and --print-address=1 writes
  // the address to the piped standard output.
  launch.Argv = {"dbus-daemon", "--session", "--nofork", "--print-address=1"};
  launch.Out = Sink::Pipe;
  launch.Err = Sink::Discard;
  launch.ParentDeathSignal = SIGTERM;
  bus.Daemon = Start(launch);
  // Also covers a failed Start: without a pipe, ReadLine returns none at once.
  const std::optional<std::string> address = ReadLine(bus.Daemon, 20s);
  if (!address || address->empty()) {
    Stop(bus.Daemon);
    return {{}, base::NewFailure("dbus-daemon did not start (is the dbus package installed?)")};
  }
  bus.Address = *address;
  return {std::move(bus), std::nullopt};
}

base::Result<void> StartAccessibilityBus(SessionBus& bus) {
  Launch launch;
  launch.Argv = {"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"};
  launch.Env = SessionBusEnv(bus);
  launch.Unset = {"DISPLAY", "WAYLAND_DISPLAY"};  // the bus is found through the session bus
  launch.Err = Sink::Discard;
  launch.OwnGroup = true;  // its dbus-daemon of the accessibility bus goes with it
  launch.ParentDeathSignal = SIGTERM;
  bus.Launcher = Start(launch);
  // Polls with a real call until it is answered. Quick refusals give about 10 s of pauses in all,
  // but a Send that hangs can add its own 10 s to a round.
  for (int i = 0; i < 100; ++i) {
    if (Send(bus, {"--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"}) == 0)
      return {};
    std::this_thread::sleep_for(100ms);
  }
  return {base::NewFailure("at-spi-bus-launcher did not start (is at-spi2-core installed?)")};
}

base::Result<void> SetAccessibilityEnabled(const SessionBus& bus, bool enabled) {
  const int status =
      Send(bus, {"--dest=org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                 "string:org.a11y.Status", "string:IsEnabled",
                 std::string("variant:boolean:") + (enabled ? "true" : "false")});
  if (status != 0) return {base::NewFailure("cannot set org.a11y.Status IsEnabled")};
  return {};
}

void StopSessionBus(SessionBus& bus) {
  // The launcher goes first, while the bus it is connected to still runs. If it was never started,
  // Stop does nothing.
  Stop(bus.Launcher);
  Stop(bus.Daemon);
}

}  // namespace ravo::devkit
