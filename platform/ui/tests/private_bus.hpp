#pragma once

// For tests of the desktop services: a dbus-daemon of the test's own and, on
// it, a stand-in for the desktop portal served by a thread of its own, and a
// guard that sets an environment variable (such as the bus address) for a
// scope.
#include <gio/gio.h>
#include <glib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace private_bus {

class PrivateBus {
public:
    // Starts the daemon; address() is empty when dbus-daemon is not installed.
    PrivateBus() {
        gchar* argv[] = {const_cast<gchar*>("dbus-daemon"), const_cast<gchar*>("--session"),
                         const_cast<gchar*>("--nofork"), const_cast<gchar*>("--print-address=1"), nullptr};
        gint out = -1;
        GError* error = nullptr;
        if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &pid_, nullptr,
                                      &out, nullptr, &error)) {
            g_error_free(error);
            return;
        }
        std::string line;
        char c = 0;
        while (::read(out, &c, 1) == 1 && c != '\n') line += c;
        ::close(out);
        address_ = line;
    }
    ~PrivateBus() {
        if (loop_) {
            g_main_loop_quit(loop_);
            thread_.join();
            g_main_loop_unref(loop_);
        }
        if (service_) g_object_unref(service_);
        if (pid_) {
            ::kill(pid_, SIGTERM);
            g_spawn_close_pid(pid_);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return address_; }
    // The stand-in's connection, for the signals a test emits from it.
    GDBusConnection* service() const { return service_; }

    // Serves the first interface of `xml` at the portal's object path under
    // the portal's name, calls going to `vtable` with `data`.
    void serve(const char* xml, const GDBusInterfaceVTable* vtable, gpointer data) {
        GError* error = nullptr;
        service_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        ASSERT_TRUE(service_) << (error ? error->message : "");
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
        g_dbus_connection_register_object(service_, "/org/freedesktop/portal/desktop", node->interfaces[0], vtable,
                                          data, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        GVariant* owned = g_dbus_connection_call_sync(
            service_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
            -1, nullptr, &error);
        ASSERT_TRUE(owned) << (error ? error->message : "");
        g_variant_unref(owned);
        // The connection dispatches in the context current when it was made: the default one, run by this thread.
        loop_ = g_main_loop_new(nullptr, FALSE);
        thread_ = std::thread([loop = loop_] { g_main_loop_run(loop); });
    }

private:
    GPid pid_ = 0;
    std::string address_;
    GDBusConnection* service_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
};

// Sets an environment variable for the life of the guard (or unsets it).
class Env {
public:
    Env(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~Env() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace private_bus
