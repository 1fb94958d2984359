// Desktop notifications, as notify-send sends them: org.freedesktop.Notifications' Notify on
// the session bus (DBUS_SESSION_BUS_ADDRESS), which the desktop's notification server shows.
#pragma once

#include <string_view>

#include "base/failure.h"

struct DBusConnection;

namespace ravo::rates {

// The connection to the session bus, made at the first notification and kept.
struct Notifier {
  DBusConnection* Bus = nullptr;
};

// How long a notification server may take to answer.
inline constexpr int kNotifyTimeoutMs = 2000;

// Shows a notification with `summary` and `body` (made safe: valid UTF-8 without controls).
// Fails, saying why, when there is no session bus or no notification server answers.
base::Result<void> Notify(Notifier& notifier, std::string_view summary, std::string_view body);

}  // namespace ravo::rates
