#include "notify.h"

#include <dbus/dbus.h>

#include <cstdint>
#include <string>

#include "base/terminal_text.h"
#include "translate.h"

namespace ravo::rates {
namespace {

base::Failure CannotNotify(const std::string& why) {
  return base::NewFailure(Tr("cannot show a desktop notification: {why}", {{"why", why}}));
}

}  // namespace

base::Result<void> Notify(Notifier& notifier, std::string_view summary, std::string_view body) {
  DBusError error;
  dbus_error_init(&error);
  if (!notifier.Bus) {
    // A private connection: the program's own, closed by nobody else.
    notifier.Bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!notifier.Bus) {
      const std::string why = error.message ? error.message : Tr("no session bus");
      dbus_error_free(&error);
      return {CannotNotify(why)};
    }
    dbus_connection_set_exit_on_disconnect(notifier.Bus, false);
  }
  DBusMessage* call = dbus_message_new_method_call("org.freedesktop.Notifications",
                                                   "/org/freedesktop/Notifications",
                                                   "org.freedesktop.Notifications", "Notify");
  if (!call) return {CannotNotify(Tr("out of memory"))};
  // D-Bus takes only valid UTF-8: the texts as they are written for a terminal.
  const std::string app = "ravo-rates", icon, title = base::TerminalText(summary),
                    text = base::TerminalText(body);
  const char *appText = app.c_str(), *iconText = icon.c_str(), *titleText = title.c_str(),
             *bodyText = text.c_str();
  const dbus_uint32_t replaces = 0;
  const dbus_int32_t expires = -1;  // the server's own time
  DBusMessageIter args, actions, hints;
  dbus_message_iter_init_append(call, &args);
  bool ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &appText) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &iconText) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &titleText) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &bodyText);
  ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
       dbus_message_iter_close_container(&args, &actions);
  ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
       dbus_message_iter_close_container(&args, &hints);
  ok = ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expires);
  if (!ok) {
    dbus_message_unref(call);
    return {CannotNotify(Tr("out of memory"))};
  }
  DBusMessage* reply =
      dbus_connection_send_with_reply_and_block(notifier.Bus, call, kNotifyTimeoutMs, &error);
  dbus_message_unref(call);
  if (!reply) {
    const std::string why = error.message ? error.message : Tr("no answer");
    dbus_error_free(&error);
    return {CannotNotify(why)};
  }
  dbus_message_unref(reply);
  return {};
}

}  // namespace ravo::rates
