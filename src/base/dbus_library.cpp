#include "base/dbus_library.h"

#include <dlfcn.h>

#include <type_traits>

namespace base {

const DbusLibrary* LoadDbus(std::string* why) {
  static std::string missing;
  static const DbusLibrary* const library = []() -> const DbusLibrary* {
    void* handle = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      missing = "libdbus-1.so.3 cannot be loaded";
      return nullptr;
    }
    static DbusLibrary f;
    const char* lacking = nullptr;
    const auto take = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
      if (!slot && !lacking) lacking = name;
    };
    take(f.ErrorInit, "dbus_error_init");
    take(f.ErrorFree, "dbus_error_free");
    take(f.BusGetPrivate, "dbus_bus_get_private");
    take(f.AddMatch, "dbus_bus_add_match");
    take(f.SetExitOnDisconnect, "dbus_connection_set_exit_on_disconnect");
    take(f.SendWithReplyAndBlock, "dbus_connection_send_with_reply_and_block");
    take(f.ReadWrite, "dbus_connection_read_write");
    take(f.PopMessage, "dbus_connection_pop_message");
    take(f.Close, "dbus_connection_close");
    take(f.Unref, "dbus_connection_unref");
    take(f.NewMethodCall, "dbus_message_new_method_call");
    take(f.AppendArgs, "dbus_message_append_args");
    take(f.SetAutoStart, "dbus_message_set_auto_start");
    take(f.IsSignal, "dbus_message_is_signal");
    take(f.MessageUnref, "dbus_message_unref");
    take(f.IterInit, "dbus_message_iter_init");
    take(f.IterInitAppend, "dbus_message_iter_init_append");
    take(f.IterType, "dbus_message_iter_get_arg_type");
    take(f.IterRecurse, "dbus_message_iter_recurse");
    take(f.IterBasic, "dbus_message_iter_get_basic");
    take(f.IterAppendBasic, "dbus_message_iter_append_basic");
    take(f.IterOpenContainer, "dbus_message_iter_open_container");
    take(f.IterCloseContainer, "dbus_message_iter_close_container");
    if (lacking) {
      missing = std::string("libdbus-1.so.3 lacks ") + lacking;
      return nullptr;
    }
    return &f;
  }();
  if (why) *why = missing;
  return library;
}

}  // namespace base
