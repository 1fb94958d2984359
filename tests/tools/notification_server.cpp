/*
 * Runs a notification service on a private session bus in a thread of its own. Starting brings up
 * the bus, then the thread, and waits for Ready; the thread answers Notify calls until Stop is
 * set. What each call asked to show goes into Shown under Mu, where a test can read it meanwhile.
 */
#include "notification_server.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <chrono>

namespace ravo::testing {
namespace {

void Answer(DBusConnection* bus, DBusMessage* call, NotificationServer& s) {
  const char *app = "", *icon = "", *summary = "", *body = "";
  dbus_uint32_t replaces = 0;
  DBusError error;
  dbus_error_init(&error);
  // Reads just the leading five arguments; those after the body are left unread.
  if (dbus_message_get_args(call, &error, DBUS_TYPE_STRING, &app, DBUS_TYPE_UINT32, &replaces,
                            DBUS_TYPE_STRING, &icon, DBUS_TYPE_STRING, &summary, DBUS_TYPE_STRING,
                            &body, DBUS_TYPE_INVALID)) {
    std::lock_guard lock(s.Mu);
    // The pointers belong to the message, so the texts are copied before Serve releases it.
    s.Shown.push_back({app, summary, body});
  }
  dbus_error_free(&error);
  DBusMessage* reply = dbus_message_new_method_return(call);
  const dbus_uint32_t id = 1;
  dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
  dbus_connection_send(bus, reply, nullptr);
  dbus_message_unref(reply);
}

void Serve(NotificationServer& s) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_connection_open_private(s.Bus.Address.c_str(), &error);
  if (!bus || !dbus_bus_register(bus, &error) ||
      dbus_bus_request_name(bus, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE,
                            &error) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    ADD_FAILURE() << "the notification server could not start: "
                  << (error.message ? error.message : "no bus");
    dbus_error_free(&error);
    // Set on failure too, or StartNotificationServer would wait forever.
    s.Ready = true;
    if (bus) {
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
    }
    return;
  }
  s.Ready = true;
  while (!s.Stop) {
    // Blocks for at most 50 ms, so a Stop is noticed soon even when no call comes.
    dbus_connection_read_write(bus, 50);
    while (DBusMessage* m = dbus_connection_pop_message(bus)) {
      if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify"))
        Answer(bus, m, s);
      dbus_message_unref(m);
    }
  }
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
}

}  // namespace

void StartNotificationServer(NotificationServer& s) {
  base::Result<devkit::SessionBus> bus = devkit::StartSessionBus();
  ASSERT_TRUE(bus.Ok()) << bus.Error->Text;
  s.Bus = std::move(bus.Value);
  s.Serving = std::thread([&s] { Serve(s); });
  while (!s.Ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void StopNotificationServer(NotificationServer& s) {
  s.Stop = true;
  // Joined before the bus stops, so the thread closes its connection first; not joinable if no
  // thread was started.
  if (s.Serving.joinable()) s.Serving.join();
  devkit::StopSessionBus(s.Bus);
}

std::vector<ShownNotification> ShownSoFar(NotificationServer& s) {
  std::lock_guard lock(s.Mu);
  return s.Shown;
}

}  // namespace ravo::testing
