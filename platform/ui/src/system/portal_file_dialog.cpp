// The desktop portal's file chooser over D-Bus, as sandboxed and current
// desktops expect: one method call that returns a request object, then the
// request's Response signal with the chosen files as URIs.
#include <gio/gio.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/log.hpp"
#include "platform/process.hpp"
#include "platform/system_services.hpp"
#include "system/session_bus.hpp"

namespace platform {

namespace {

constexpr const char* portal_name = portal_bus_name;
constexpr const char* portal_path = portal_object_path;
constexpr const char* chooser_interface = "org.freedesktop.portal.FileChooser";

// The object path the portal gives the request made with `token`: the
// sender's unique name without its ':' and with '.' as '_'.
std::string request_path(GDBusConnection* bus, const std::string& token) {
    std::string sender = g_dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.') c = '_';
    return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

struct Wait {
    GMainLoop* loop = nullptr;
    bool answered = false;
    guint32 response = 2;  // 0 chosen, 1 cancelled, 2 ended otherwise
    std::vector<std::string> uris;
};

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) {
    auto* wait = static_cast<Wait*>(data);
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &wait->response, &results);
    const gchar** uris = nullptr;
    if (results && g_variant_lookup(results, "uris", "^a&s", &uris)) {
        for (const gchar** u = uris; u && *u; ++u) wait->uris.emplace_back(*u);
        g_free(uris);
    }
    if (results) g_variant_unref(results);
    wait->answered = true;
    g_main_loop_quit(wait->loop);
}

// A file:// URI as a local path; other schemes are not files we can open.
std::optional<std::string> local_path(const std::string& uri) {
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (!path) return std::nullopt;
    std::string out(path);
    g_free(path);
    return out;
}

GVariant* byte_string(const std::string& text) {
    // The portal takes folders as NUL-terminated byte arrays.
    return g_variant_new_bytestring(text.c_str());
}

std::string unique_token() {
    static std::atomic<unsigned> counter{0};
    return "quorvel" + std::to_string(static_cast<unsigned>(::getpid())) + "_" + std::to_string(++counter);
}

}  // namespace

bool desktop_file_dialog_possible() { return session_bus_address() || process::find_program("zenity"); }

Result<std::vector<std::string>> run_portal_file_dialog(const FileDialogOptions& options) {
    if (!session_bus_address()) return Error("unavailable");
    // A context of this thread's own, so the wait for the answer runs nothing else.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    GDBusConnection* bus = connect_session_bus();
    auto finish = [&](Result<std::vector<std::string>> result) {
        if (error) g_error_free(error);
        if (bus) g_object_unref(bus);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
        return result;
    };
    if (!bus) return finish(Error("unavailable"));

    const std::string token = unique_token();
    Wait wait;
    wait.loop = g_main_loop_new(context, FALSE);
    // Subscribed before the call, so an answer that comes at once is not missed.
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, portal_name, "org.freedesktop.portal.Request", "Response", request_path(bus, token).c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_response, &wait, nullptr);

    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&builder, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    const bool saving = options.kind == FileDialogKind::save_file;
    if (options.kind == FileDialogKind::open_files)
        g_variant_builder_add(&builder, "{sv}", "multiple", g_variant_new_boolean(TRUE));
    if (options.kind == FileDialogKind::open_folder)
        g_variant_builder_add(&builder, "{sv}", "directory", g_variant_new_boolean(TRUE));
    if (options.start_path) {
        std::string folder = *options.start_path;
        std::string name;
        if (saving) {
            const auto slash = folder.rfind('/');
            name = slash == std::string::npos ? folder : folder.substr(slash + 1);
            folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
        }
        if (!folder.empty()) g_variant_builder_add(&builder, "{sv}", "current_folder", byte_string(folder));
        if (!name.empty()) g_variant_builder_add(&builder, "{sv}", "current_name", g_variant_new_string(name.c_str()));
    }
    const std::string title = options.title.empty() ? (saving ? "Save" : "Open") : options.title;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, portal_name, portal_path, chooser_interface, saving ? "SaveFile" : "OpenFile",
        g_variant_new("(ssa{sv})", "", title.c_str(), &builder), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr, &error);
    if (!reply) {
        // No portal, or one without a file chooser: the caller tries the next way.
        g_dbus_connection_signal_unsubscribe(bus, subscription);
        g_main_loop_unref(wait.loop);
        return finish(Error("unavailable"));
    }
    const gchar* handle = nullptr;
    g_variant_get(reply, "(&o)", &handle);
    if (handle && request_path(bus, token) != handle) {
        // An older portal names the request its own way: listen there instead.
        g_dbus_connection_signal_unsubscribe(bus, subscription);
        const guint moved = g_dbus_connection_signal_subscribe(bus, portal_name, "org.freedesktop.portal.Request",
                                                               "Response", handle, nullptr,
                                                               G_DBUS_SIGNAL_FLAGS_NONE, on_response, &wait,
                                                               nullptr);
        if (!wait.answered) g_main_loop_run(wait.loop);
        g_dbus_connection_signal_unsubscribe(bus, moved);
    } else {
        if (!wait.answered) g_main_loop_run(wait.loop);
        g_dbus_connection_signal_unsubscribe(bus, subscription);
    }
    g_variant_unref(reply);
    g_main_loop_unref(wait.loop);

    std::vector<std::string> paths;
    if (wait.response == 0) {
        for (const std::string& uri : wait.uris) {
            if (auto path = local_path(uri)) paths.push_back(std::move(*path));
            else log::warn("platform::file_dialog", "The file chooser gave a location that is not a file: {}", uri);
        }
    }
    return finish(std::move(paths));  // none: cancelled
}

}  // namespace platform
