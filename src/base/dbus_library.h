// libdbus's functions that the program's D-Bus clients call (the accessibility watcher of the
// window and the desktop notifications of ravo-rates), looked up in the library at run time
// instead of linked: a process that never talks to a bus maps neither libdbus nor the
// libsystemd under it, and the window uses the copy that SDL has loaded anyway.
#pragma once

#include <dbus/dbus.h>

#include <string>

namespace base {

struct DbusLibrary {
  decltype(&::dbus_error_init) ErrorInit = nullptr;
  decltype(&::dbus_error_free) ErrorFree = nullptr;
  decltype(&::dbus_bus_get_private) BusGetPrivate = nullptr;
  decltype(&::dbus_bus_add_match) AddMatch = nullptr;
  decltype(&::dbus_connection_set_exit_on_disconnect) SetExitOnDisconnect = nullptr;
  decltype(&::dbus_connection_send_with_reply_and_block) SendWithReplyAndBlock = nullptr;
  decltype(&::dbus_connection_read_write) ReadWrite = nullptr;
  decltype(&::dbus_connection_pop_message) PopMessage = nullptr;
  decltype(&::dbus_connection_close) Close = nullptr;
  decltype(&::dbus_connection_unref) Unref = nullptr;
  decltype(&::dbus_message_new_method_call) NewMethodCall = nullptr;
  decltype(&::dbus_message_append_args) AppendArgs = nullptr;
  decltype(&::dbus_message_set_auto_start) SetAutoStart = nullptr;
  decltype(&::dbus_message_is_signal) IsSignal = nullptr;
  decltype(&::dbus_message_unref) MessageUnref = nullptr;
  decltype(&::dbus_message_iter_init) IterInit = nullptr;
  decltype(&::dbus_message_iter_init_append) IterInitAppend = nullptr;
  decltype(&::dbus_message_iter_get_arg_type) IterType = nullptr;
  decltype(&::dbus_message_iter_recurse) IterRecurse = nullptr;
  decltype(&::dbus_message_iter_get_basic) IterBasic = nullptr;
  decltype(&::dbus_message_iter_append_basic) IterAppendBasic = nullptr;
  decltype(&::dbus_message_iter_open_container) IterOpenContainer = nullptr;
  decltype(&::dbus_message_iter_close_container) IterCloseContainer = nullptr;
};

// The functions, loaded at the first call and kept for the life of the process; none when the
// library cannot be loaded or lacks one of them, and then `why` (when given) says which.
const DbusLibrary* LoadDbus(std::string* why = nullptr);

}  // namespace base
