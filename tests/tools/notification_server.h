// A desktop notification server of the test's own on a private session bus: it owns
// org.freedesktop.Notifications, answers Notify as a desktop's server does, and keeps what it
// was asked to show.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devkit/session_bus.h"

namespace ravo::testing {

struct ShownNotification {
  std::string App, Summary, Body;
};

struct NotificationServer {
  devkit::SessionBus Bus;
  std::thread Serving;
  std::atomic<bool> Stop{false};
  std::atomic<bool> Ready{false};
  std::mutex Mu;
  std::vector<ShownNotification> Shown;
};

// Starts the bus and the server on it; fails the test when either cannot start.
void StartNotificationServer(NotificationServer& s);
void StopNotificationServer(NotificationServer& s);
std::vector<ShownNotification> ShownSoFar(NotificationServer& s);

}  // namespace ravo::testing
