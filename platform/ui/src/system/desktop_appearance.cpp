// The settings portal's colour scheme: read with one call, followed through
// the portal's SettingChanged signal on a thread with a main context of its own
// (the UI loop runs no GLib main loop).
#include "platform/desktop_appearance.hpp"

#include <gio/gio.h>

#include <string_view>

#include "system/session_bus.hpp"

namespace platform {

namespace {

constexpr const char* settings_interface = "org.freedesktop.portal.Settings";
constexpr const char* appearance_namespace = "org.freedesktop.appearance";
constexpr const char* scheme_key = "color-scheme";

// The value inside the variants that wrap it (ReadOne wraps it once, the
// older Read twice); none unless it is the unsigned number the key holds.
std::optional<bool> dark_from_value(GVariant* value) {
    // Takes a reference of its own, so each pass can release what it holds without touching the
    // caller's. A uint32 inside two variants takes two passes; a bare uint32 takes none.
    GVariant* inner = g_variant_ref(value);
    while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        GVariant* next = g_variant_get_variant(inner);
        g_variant_unref(inner);
        inner = next;
    }
    std::optional<bool> out;
    if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) out = dark_from_color_scheme(g_variant_get_uint32(inner));
    g_variant_unref(inner);
    return out;
}

// The calls ask for a reply of type "(v)", so child 0 is there and is itself a variant, which
// dark_from_value unwraps.
std::optional<bool> dark_from_reply(GVariant* reply) {
    GVariant* value = g_variant_get_child_value(reply, 0);
    auto out = dark_from_value(value);
    g_variant_unref(value);
    return out;
}

// Built anew for each call: g_variant_new returns a floating reference, which the D-Bus call takes
// over.
GVariant* read_arguments() { return g_variant_new("(ss)", appearance_namespace, scheme_key); }

bool is_unknown_method(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
}

}  // namespace

// Blocks the calling thread. timeout_ms applies to each call, not to both together, so a fallback
// to Read starts with a full timeout again. None means no bus, a failed call or a value of another
// type.
std::optional<bool> read_desktop_dark_appearance(int timeout_ms) {
    if (!session_bus_address()) return std::nullopt;
    GMainContext* context = g_main_context_new();
    // While this context is the thread's default, GLib's asynchronous work begun here attaches to
    // it and not to the caller's context. The pop below has to match it before the context is
    // released.
    g_main_context_push_thread_default(context);
    std::optional<bool> out;
    if (GDBusConnection* bus = connect_session_bus()) {
        // A portal older than ReadOne has only Read.
        for (const char* method : {"ReadOne", "Read"}) {
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_sync(bus, portal_bus_name, portal_object_path, settings_interface,
                                                          method, read_arguments(), G_VARIANT_TYPE("(v)"),
                                                          G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, &error);
            if (reply) {
                out = dark_from_reply(reply);
                g_variant_unref(reply);
                break;
            }
            // Only an unknown method leads on to Read. A timeout or a missing portal would fail
            // the same way again, so these end the loop with no value.
            const bool try_older = is_unknown_method(error);
            g_error_free(error);
            if (!try_older) break;
        }
        g_object_unref(bus);
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return out;
}

// State owned jointly by the watcher, the listening thread and each posted task, so a task that
// runs after the watcher is gone still finds it alive.
struct DesktopAppearanceWatcher::Shared {
    std::shared_ptr<Dispatcher> dispatcher;
    std::function<void(bool)> changed;
    // Declared before the loop because members are initialised in order and the loop is made from
    // this context.
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GCancellable* cancellable = g_cancellable_new();
    bool stopped = false;  // read and written on the UI thread only

    ~Shared() {
        g_object_unref(cancellable);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    // From the listening thread to the UI thread.
    static void deliver(const std::shared_ptr<Shared>& self, bool dark) {
        // The task holds self, and stopped is looked at only when the task runs on the UI thread.
        // A change posted before the watcher's destruction but run after it is therefore dropped
        // without a lock.
        self->dispatcher->post([self, dark] {
            if (!self->stopped) self->changed(dark);
        });
    }
};

namespace {

// What the GLib callbacks of the listening thread hold.
struct Listener {
    // One instance lives on the stack of listen, and the callbacks get a bare pointer to it, so
    // none of them may run after listen returns.
    std::shared_ptr<DesktopAppearanceWatcher::Shared> shared;
    GDBusConnection* bus = nullptr;
};

// Called on the listening thread from its main loop; the result reaches the UI thread through
// deliver.
void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        gpointer data) {
    auto* listener = static_cast<Listener*>(data);
    // g_variant_get needs a value that matches its format string, so a signal of another shape is
    // dropped first.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* name_space = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // The two strings are borrowed from parameters and must not be freed; value is a new
    // reference, released below. The "v" format already removes the outer variant.
    g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
    if (std::string_view(name_space) == appearance_namespace && std::string_view(key) == scheme_key)
        if (auto dark = dark_from_value(value)) DesktopAppearanceWatcher::Shared::deliver(listener->shared, *dark);
    g_variant_unref(value);
}

// Declared ahead because on_read and read_async call each other.
void read_async(Listener* listener, const char* method);

// Ends the first read. With an unknown method it starts one more read with the older method; any
// other failure delivers nothing, and later signals still report changes.
void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    auto* listener = static_cast<Listener*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) {
        if (auto dark = dark_from_reply(reply)) DesktopAppearanceWatcher::Shared::deliver(listener->shared, *dark);
        g_variant_unref(reply);
        return;
    }
    // Once cancelled, no further call is started, so the draining in listen is not given new work.
    const bool try_older = is_unknown_method(error) && !g_cancellable_is_cancelled(listener->shared->cancellable);
    g_error_free(error);
    if (try_older) read_async(listener, "Read");
}

// Must run on the listening thread: GDBus calls on_read in the context that is the thread's
// default at the time of the call. The -1 selects GDBus's default timeout.
void read_async(Listener* listener, const char* method) {
    g_dbus_connection_call(listener->bus, portal_bus_name, portal_object_path, settings_interface, method,
                           read_arguments(), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1,
                           listener->shared->cancellable, on_read, listener);
}

// Body of the listening thread. The context is made the default before connecting and subscribing,
// so that signals and replies are dispatched by this thread's loop. Without a connection it
// returns at once, and the destructor's join has nothing to wait for.
void listen(std::shared_ptr<DesktopAppearanceWatcher::Shared> shared) {
    g_main_context_push_thread_default(shared->context);
    Listener listener{shared, connect_session_bus()};
    if (listener.bus) {
        const guint subscription = g_dbus_connection_signal_subscribe(
            listener.bus, portal_bus_name, settings_interface, "SettingChanged", portal_object_path,
            appearance_namespace, G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, &listener, nullptr);
        // Asked only after subscribing, so a change between the two steps still arrives as a
        // signal.
        read_async(&listener, "ReadOne");
        g_main_loop_run(shared->loop);
        g_dbus_connection_signal_unsubscribe(listener.bus, subscription);
        // A read still under way ends here, its callback run before the listener goes.
        g_cancellable_cancel(shared->cancellable);
        while (g_main_context_iteration(shared->context, FALSE)) {
        }
        g_object_unref(listener.bus);
    }
    g_main_context_pop_thread_default(shared->context);
}

gboolean quit_loop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

DesktopAppearanceWatcher::DesktopAppearanceWatcher(std::shared_ptr<Dispatcher> dispatcher,
                                                   std::function<void(bool dark)> changed)
    : shared_(std::make_shared<Shared>()) {
    shared_->dispatcher = std::move(dispatcher);
    shared_->changed = std::move(changed);
    // Without a session bus no thread starts, and changed is never called.
    if (!session_bus_address()) return;
    // Started last, since the thread reads the fields set above. It gets its own copy of the
    // pointer.
    thread_ = std::thread(listen, shared_);
}

// Belongs on the UI thread, where stopped is read. The flag is set first, then the loop is ended
// and the thread joined, which can wait for a connection attempt still under way.
DesktopAppearanceWatcher::~DesktopAppearanceWatcher() {
    shared_->stopped = true;
    if (!thread_.joinable()) return;
    // Queued in the thread's context, so it ends the loop also when the loop has not started yet.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(quit, quit_loop, shared_->loop, nullptr);
    g_source_attach(quit, shared_->context);
    g_source_unref(quit);
    thread_.join();
}

}  // namespace platform
