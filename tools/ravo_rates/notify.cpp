/*
 * Shows one desktop notification by calling the notification server over the session bus and
 * waiting for its answer. The libdbus functions are reached through a table loaded at run time,
 * and the connection that the first successful connect makes stays in the Notifier for later
 * calls. Failures come back to the caller with their reason, and nothing is printed here.
 */
#include "notify.h"

#include <cstdint>
#include <string>

#include "base/dbus_library.h"
#include "base/terminal_text.h"
#include "translate.h"

namespace ravo::rates {
namespace {

base::Failure CannotNotify(const std::string& why) {
  return base::NewFailure(Tr("cannot show a desktop notification: {why}", {{"why", why}}));
}

}  // namespace

base::Result<void> Notify(Notifier& notifier, std::string_view summary, std::string_view body) {
  // Loaded at the first notification: a reading, which shows none, loads neither libdbus nor
  // libsystemd under it.
  std::string missing;
  const base::DbusLibrary* d = base::LoadDbus(&missing);
  if (!d) return {CannotNotify(missing)};
  DBusError error;
  d->ErrorInit(&error);
  if (!notifier.Bus) {
    // A private connection: the program's own, closed by nobody else.
    notifier.Bus = d->BusGetPrivate(DBUS_BUS_SESSION, &error);
    if (!notifier.Bus) {
      // Copied before ErrorFree, which releases the message's text.
      const std::string why = error.message ? error.message : Tr("no session bus");
      d->ErrorFree(&error);
      return {CannotNotify(why)};
    }
    // By default libdbus exits the whole process when a connection made this way is lost.
    d->SetExitOnDisconnect(notifier.Bus, false);
  }
  DBusMessage* call =
      d->NewMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                       "org.freedesktop.Notifications", "Notify");
  if (!call) return {CannotNotify(Tr("out of memory"))};
  // D-Bus takes only valid UTF-8: the texts as they are written for a terminal.
  const std::string app = "ravo-rates", icon, title = base::TerminalText(summary),
                    text = base::TerminalText(body);
  // IterAppendBasic takes the address of the value, which for a string is the address of a char
  // pointer, hence these variables.
  const char *appText = app.c_str(), *iconText = icon.c_str(), *titleText = title.c_str(),
             *bodyText = text.c_str();
  const dbus_uint32_t replaces = 0;
  const dbus_int32_t expires = -1;  // the server's own time
  DBusMessageIter args, actions, hints;
  d->IterInitAppend(call, &args);
  // The arguments must follow the order of Notify's signature, susssasa{sv}i; the first append
  // that fails skips the rest.
  bool ok = d->IterAppendBasic(&args, DBUS_TYPE_STRING, &appText) &&
            d->IterAppendBasic(&args, DBUS_TYPE_UINT32, &replaces) &&
            d->IterAppendBasic(&args, DBUS_TYPE_STRING, &iconText) &&
            d->IterAppendBasic(&args, DBUS_TYPE_STRING, &titleText) &&
            d->IterAppendBasic(&args, DBUS_TYPE_STRING, &bodyText);
  // An empty array still has to be opened and closed, so that its element type enters the
  // signature.
  ok = ok && d->IterOpenContainer(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
       d->IterCloseContainer(&args, &actions);
  ok = ok && d->IterOpenContainer(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
       d->IterCloseContainer(&args, &hints);
  ok = ok && d->IterAppendBasic(&args, DBUS_TYPE_INT32, &expires);
  if (!ok) {
    d->MessageUnref(call);
    return {CannotNotify(Tr("out of memory"))};
  }
  DBusMessage* reply = d->SendWithReplyAndBlock(notifier.Bus, call, kNotifyTimeoutMs, &error);
  // Sending does not take over the caller's reference, so it is dropped here whether or not an
  // answer came.
  d->MessageUnref(call);
  if (!reply) {
    const std::string why = error.message ? error.message : Tr("no answer");
    d->ErrorFree(&error);
    return {CannotNotify(why)};
  }
  d->MessageUnref(reply);
  return {};
}

}  // namespace ravo::rates
