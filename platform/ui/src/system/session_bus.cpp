/*
 * Finds the session bus from the environment and opens a connection to it, giving no address or
 * null when that fails.
 */
#include "system/session_bus.hpp"

#include <cstdlib>

namespace platform {

std::optional<std::string> session_bus_address() {
    if (const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS"); env && *env) return std::string(env);
    // With XDG_RUNTIME_DIR=/run/user/1000 this gives unix:path=/run/user/1000/bus, but only if
    // that socket exists.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::string socket = std::string(runtime) + "/bus";
        if (g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) return "unix:path=" + socket;
    }
    return std::nullopt;
}

GDBusConnection* connect_session_bus() {
    const auto address = session_bus_address();
    if (!address) return nullptr;
    GError* error = nullptr;
    // The message bus flag makes GIO send the bus its Hello, which gives the connection its unique
    // name.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (error) g_error_free(error);
    return bus;
}

}  // namespace platform
