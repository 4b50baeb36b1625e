// The portal's file chooser against a stand-in portal on a private session
// bus of the test's own.
#include <gio/gio.h>
#include <glib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs.hpp"
#include "platform/system_services.hpp"

namespace portal_file_dialog_test {

using namespace platform;

namespace {

constexpr const char* chooser_xml = R"(<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="SaveFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
  </interface>
</node>)";

// What the stand-in was asked, and how it answers the next request.
struct Chooser {
    std::mutex mutex;
    std::string method, title, current_name, current_folder;
    bool multiple = false, directory = false;
    guint32 response = 0;
    std::vector<std::string> uris;
};

void handle_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                 GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* chooser = static_cast<Chooser*>(data);
    const gchar* parent = nullptr;
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
    std::string token = "t";
    const gchar* text = nullptr;
    if (g_variant_lookup(options, "handle_token", "&s", &text)) token = text;
    std::lock_guard lock(chooser->mutex);
    chooser->method = method;
    chooser->title = title;
    if (g_variant_lookup(options, "current_name", "&s", &text)) chooser->current_name = text;
    const gchar* folder = nullptr;
    if (g_variant_lookup(options, "current_folder", "^&ay", &folder)) chooser->current_folder = folder;
    gboolean flag = FALSE;
    if (g_variant_lookup(options, "multiple", "b", &flag)) chooser->multiple = flag;
    if (g_variant_lookup(options, "directory", "b", &flag)) chooser->directory = flag;
    g_variant_unref(options);
    std::string name = sender + 1;
    for (char& c : name)
        if (c == '.') c = '_';
    const std::string handle = "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE_STRING_ARRAY);
    for (const std::string& uri : chooser->uris) g_variant_builder_add(&uris, "s", uri.c_str());
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&results, "{sv}", "uris", g_variant_builder_end(&uris));
    g_dbus_connection_emit_signal(bus, nullptr, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(u@a{sv})", chooser->response, g_variant_builder_end(&results)),
                                  nullptr);
}

// A dbus-daemon of the test's own, and on it (optionally) the stand-in
// portal, served by a thread of its own.
class PrivateBus {
public:
    explicit PrivateBus(bool with_portal) {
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
        if (with_portal && !address_.empty()) serve();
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
    const std::string& address() const { return address_; }
    Chooser chooser;

private:
    void serve() {
        GError* error = nullptr;
        service_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        ASSERT_TRUE(service_) << (error ? error->message : "");
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(chooser_xml, nullptr);
        static const GDBusInterfaceVTable vtable = {handle_call, nullptr, nullptr, {}};
        g_dbus_connection_register_object(service_, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable,
                                          &chooser, nullptr, nullptr);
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

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(PortalFileDialog, TheChoosersAnswerAsLocalPaths) {
    PrivateBus bus(true);
    if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    Env address("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());

    bus.chooser.uris = {"file:///tmp/notes/a%20b.org", "https://example.org/not-a-file"};
    FileDialogOptions save;
    save.kind = FileDialogKind::save_file;
    save.start_path = "/tmp/notes/new.org";
    auto saved = run_portal_file_dialog(save);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(*saved, (std::vector<std::string>{"/tmp/notes/a b.org"})) << "a location that is no file is left out";
    {
        std::lock_guard lock(bus.chooser.mutex);
        EXPECT_EQ(bus.chooser.method, "SaveFile");
        EXPECT_EQ(bus.chooser.current_folder, "/tmp/notes/");
        EXPECT_EQ(bus.chooser.current_name, "new.org");
    }

    FileDialogOptions folders;
    folders.kind = FileDialogKind::open_folder;
    folders.title = "Add Folder";
    bus.chooser.uris = {"file:///srv/notes"};
    auto folder = run_desktop_file_dialog(folders);
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, (std::vector<std::string>{"/srv/notes"}));
    {
        std::lock_guard lock(bus.chooser.mutex);
        EXPECT_EQ(bus.chooser.method, "OpenFile");
        EXPECT_EQ(bus.chooser.title, "Add Folder");
        EXPECT_TRUE(bus.chooser.directory);
    }

    bus.chooser.response = 1;  // the person cancelled
    auto cancelled = run_portal_file_dialog({});
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(cancelled->empty());
}

TEST(PortalFileDialog, WithoutAPortalOrABusItIsUnavailable) {
    PrivateBus bare(false);
    if (bare.address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    {
        Env address("DBUS_SESSION_BUS_ADDRESS", bare.address().c_str());
        auto r = run_portal_file_dialog({});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "unavailable");
    }
    // No bus at all: none is started to find that out.
    Env address("DBUS_SESSION_BUS_ADDRESS", nullptr);
    Env runtime("XDG_RUNTIME_DIR", "/nonexistent");
    auto r = run_portal_file_dialog({});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unavailable");
}

}  // namespace portal_file_dialog_test
