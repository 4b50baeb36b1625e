#pragma once

// The user's session bus, reached the way the desktop portal's clients reach
// it, for the system services of this folder.

#include <gio/gio.h>

#include <optional>
#include <string>

namespace platform {

constexpr const char* portal_bus_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_object_path = "/org/freedesktop/portal/desktop";

// The session bus's address, without starting a bus: a program under a bare
// X server must not launch one just to learn there is no portal.
std::optional<std::string> session_bus_address();

// A new connection to the session bus, dispatching its signals in the
// thread-default main context current at the call; null when there is no bus
// or it does not answer. The caller unrefs it.
GDBusConnection* connect_session_bus();

}  // namespace platform
