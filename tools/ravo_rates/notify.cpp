#include "notify.h"

#include <dbus/dbus.h>
#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <type_traits>

#include "base/terminal_text.h"
#include "translate.h"

namespace ravo::rates {
namespace {

base::Failure CannotNotify(const std::string& why) {
  return base::NewFailure(Tr("cannot show a desktop notification: {why}", {{"why", why}}));
}

// libdbus's functions that a notification needs, from the library loaded at the first
// notification: a reading, which shows none, loads neither it nor libsystemd under it.
struct DBusFunctions {
  decltype(&::dbus_error_init) ErrorInit = nullptr;
  decltype(&::dbus_error_free) ErrorFree = nullptr;
  decltype(&::dbus_bus_get_private) BusGetPrivate = nullptr;
  decltype(&::dbus_connection_set_exit_on_disconnect) SetExitOnDisconnect = nullptr;
  decltype(&::dbus_message_new_method_call) NewMethodCall = nullptr;
  decltype(&::dbus_message_unref) MessageUnref = nullptr;
  decltype(&::dbus_message_iter_init_append) IterInitAppend = nullptr;
  decltype(&::dbus_message_iter_append_basic) IterAppendBasic = nullptr;
  decltype(&::dbus_message_iter_open_container) IterOpenContainer = nullptr;
  decltype(&::dbus_message_iter_close_container) IterCloseContainer = nullptr;
  decltype(&::dbus_connection_send_with_reply_and_block) SendWithReplyAndBlock = nullptr;
};

// The table, or none (with why) when the library or one of its functions is missing. Loaded
// once; the library stays for the life of the process.
const DBusFunctions* DBus(std::string& why) {
  static std::string missing;
  static const DBusFunctions* table = []() -> const DBusFunctions* {
    void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      missing = "libdbus-1.so.3 cannot be loaded";
      return nullptr;
    }
    static DBusFunctions f;
    bool all = true;
    const auto take = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
      all = all && slot != nullptr;
    };
    take(f.ErrorInit, "dbus_error_init");
    take(f.ErrorFree, "dbus_error_free");
    take(f.BusGetPrivate, "dbus_bus_get_private");
    take(f.SetExitOnDisconnect, "dbus_connection_set_exit_on_disconnect");
    take(f.NewMethodCall, "dbus_message_new_method_call");
    take(f.MessageUnref, "dbus_message_unref");
    take(f.IterInitAppend, "dbus_message_iter_init_append");
    take(f.IterAppendBasic, "dbus_message_iter_append_basic");
    take(f.IterOpenContainer, "dbus_message_iter_open_container");
    take(f.IterCloseContainer, "dbus_message_iter_close_container");
    take(f.SendWithReplyAndBlock, "dbus_connection_send_with_reply_and_block");
    if (!all) missing = "libdbus-1.so.3 lacks a function it should have";
    return all ? &f : nullptr;
  }();
  why = missing;
  return table;
}

}  // namespace

base::Result<void> Notify(Notifier& notifier, std::string_view summary, std::string_view body) {
  std::string missing;
  const DBusFunctions* d = DBus(missing);
  if (!d) return {CannotNotify(missing)};
  DBusError error;
  d->ErrorInit(&error);
  if (!notifier.Bus) {
    // A private connection: the program's own, closed by nobody else.
    notifier.Bus = d->BusGetPrivate(DBUS_BUS_SESSION, &error);
    if (!notifier.Bus) {
      const std::string why = error.message ? error.message : Tr("no session bus");
      d->ErrorFree(&error);
      return {CannotNotify(why)};
    }
    d->SetExitOnDisconnect(notifier.Bus, false);
  }
  DBusMessage* call =
      d->NewMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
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
  d->IterInitAppend(call, &args);
  bool ok = d->IterAppendBasic(&args, DBUS_TYPE_STRING, &appText) &&
            d->IterAppendBasic(&args, DBUS_TYPE_UINT32, &replaces) &&
            d->IterAppendBasic(&args, DBUS_TYPE_STRING, &iconText) &&
            d->IterAppendBasic(&args, DBUS_TYPE_STRING, &titleText) &&
            d->IterAppendBasic(&args, DBUS_TYPE_STRING, &bodyText);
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
