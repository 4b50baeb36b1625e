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
#include "private_bus.hpp"

namespace portal_file_dialog_test {

using namespace platform;

namespace {

// Both methods take a parent window, a title and a dictionary of options, and return the object
// path of the request. The outcome comes later, as a signal on that path.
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
    // Held by handle_call while it records a request and answers it, and by the test while it
    // reads the record.
    std::mutex mutex;
    std::string method, title, current_name, current_folder;
    bool multiple = false, directory = false;
    guint32 response = 0;
    std::vector<std::string> uris;
};

// Plays one request through: it records the options, returns the request's path and at once emits
// the Response signal there with the prepared answer.
void handle_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                 GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* chooser = static_cast<Chooser*>(data);
    const gchar* parent = nullptr;
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    // The two strings are borrowed from parameters, but the options come as a new reference, which
    // is released below once everything needed has been copied.
    g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
    std::string token = "t";
    const gchar* text = nullptr;
    // The caller chooses the last part of the request path, so it can listen there before the
    // answer is sent.
    if (g_variant_lookup(options, "handle_token", "&s", &text)) token = text;
    std::lock_guard lock(chooser->mutex);
    chooser->method = method;
    chooser->title = title;
    if (g_variant_lookup(options, "current_name", "&s", &text)) chooser->current_name = text;
    const gchar* folder = nullptr;
    // The folder travels as a byte string, since a path need not be valid UTF-8.
    if (g_variant_lookup(options, "current_folder", "^&ay", &folder)) chooser->current_folder = folder;
    // GLib writes a gboolean, which is larger than a bool, so the value goes through this
    // variable. An option that is not sent leaves its field as the last request set it.
    gboolean flag = FALSE;
    if (g_variant_lookup(options, "multiple", "b", &flag)) chooser->multiple = flag;
    if (g_variant_lookup(options, "directory", "b", &flag)) chooser->directory = flag;
    g_variant_unref(options);
    // The path is built from the caller's bus name without its colon and with dots replaced:
    // ":1.42" becomes "1_42".
    std::string name = sender + 1;
    for (char& c : name)
        if (c == '.') c = '_';
    const std::string handle = "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
    // The reply is sent before the signal, so the caller knows the path by the time the outcome
    // arrives.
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

// The test's bus with the stand-in chooser on it.
struct ChooserBus : private_bus::PrivateBus {
    explicit ChooserBus(bool with_portal) {
        static const GDBusInterfaceVTable vtable = {handle_call, nullptr, nullptr, {}};
        // The address is empty when no bus could be started. Without the portal the bus still
        // runs, but nobody on it answers for the chooser.
        if (with_portal && !address().empty()) serve(chooser_xml, &vtable, &chooser);
    }
    Chooser chooser;
};

using private_bus::Env;

}  // namespace

TEST(PortalFileDialog, TheChoosersAnswerAsLocalPaths) {
    ChooserBus bus(true);
    if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    // Points the dialog at the private bus instead of the one of the desktop session.
    Env address("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());

    // The first location must come back with %20 decoded to a space; the second has no local path.
    bus.chooser.uris = {"file:///tmp/notes/a%20b.org", "https://example.org/not-a-file"};
    FileDialogOptions save;
    save.kind = FileDialogKind::save_file;
    // The start path is sent in two parts, the folder "/tmp/notes/" and the proposed name
    // "new.org".
    save.start_path = "/tmp/notes/new.org";
    auto saved = run_portal_file_dialog(save);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(*saved, (std::vector<std::string>{"/tmp/notes/a b.org"})) << "a location that is no file is left out";
    {
        // The lock is held only within this block, because handle_call needs it for the next
        // dialog.
        std::lock_guard lock(bus.chooser.mutex);
        EXPECT_EQ(bus.chooser.method, "SaveFile");
        EXPECT_EQ(bus.chooser.current_folder, "/tmp/notes/");
        EXPECT_EQ(bus.chooser.current_name, "new.org");
    }

    FileDialogOptions folders;
    folders.kind = FileDialogKind::open_folder;
    folders.title = "Add Folder";
    bus.chooser.uris = {"file:///srv/notes"};
    // The general entry point reaches the same portal, as the recorded call shows. Choosing a
    // folder is an OpenFile request with the directory option set.
    auto folder = run_desktop_file_dialog(folders);
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, (std::vector<std::string>{"/srv/notes"}));
    {
        std::lock_guard lock(bus.chooser.mutex);
        EXPECT_EQ(bus.chooser.method, "OpenFile");
        EXPECT_EQ(bus.chooser.title, "Add Folder");
        EXPECT_TRUE(bus.chooser.directory);
    }

    // The locations from before are still sent along, so the empty result comes from the response
    // code alone. Cancelling is a success with no paths, not an error.
    bus.chooser.response = 1;  // the person cancelled
    auto cancelled = run_portal_file_dialog({});
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(cancelled->empty());
}

TEST(PortalFileDialog, WithoutAPortalOrABusItIsUnavailable) {
    ChooserBus bare(false);
    if (bare.address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    {
        // A bus that works but has no chooser on it must give the same error as no bus at all.
        Env address("DBUS_SESSION_BUS_ADDRESS", bare.address().c_str());
        auto r = run_portal_file_dialog({});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "unavailable");
    }
    // No bus at all: none is started to find that out.
    Env address("DBUS_SESSION_BUS_ADDRESS", nullptr);
    // Without an address, the session bus is looked for as a socket in this directory, so it has
    // to point nowhere too.
    Env runtime("XDG_RUNTIME_DIR", "/nonexistent");
    auto r = run_portal_file_dialog({});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unavailable");
}

}  // namespace portal_file_dialog_test
