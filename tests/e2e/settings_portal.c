/* A stand-in for the desktop's settings portal on the session bus that
 * DBUS_SESSION_BUS_ADDRESS names: it answers ReadOne and Read of
 * org.freedesktop.appearance color-scheme with the value given as its
 * argument, and each number it then reads on a line of its standard input
 * becomes the value, announced with SettingChanged. It prints "ready" once it
 * owns the portal's name.
 *   settings_portal SCHEME
 */
#include <gio/gio.h>
#include <glib-unix.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Serves a settings object on the session bus from a single GLib main loop, which also watches
   standard input. main stores the starting value in scheme, exports the object, claims the bus
   name and then enters the loop. From there handle_call answers with the current scheme, while
   on_input replaces it and broadcasts the change. Both callbacks run in that loop's thread, so the
   shared statics need no lock. */
static const char *xml =
    "<node><interface name='org.freedesktop.portal.Settings'>"
    "<method name='ReadOne'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    "</interface></node>";

static guint32 scheme;
static GDBusConnection *bus;
static GMainLoop *loop;

static void handle_call(GDBusConnection *c, const gchar *sender, const gchar *path, const gchar *iface,
                        const gchar *method, GVariant *parameters, GDBusMethodInvocation *invocation,
                        gpointer data) {
    const gchar *ns = NULL, *key = NULL;
    /* The & in the format borrows the strings from parameters, so they must not be freed or kept
       after this call. */
    g_variant_get(parameters, "(&s&s)", &ns, &key);
    if (strcmp(ns, "org.freedesktop.appearance") != 0 || strcmp(key, "color-scheme") != 0) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                   "Requested setting not found");
        return;
    }
    /* The new variant is floating, and whichever container wraps it takes ownership, so nothing is
       unreffed here. With scheme 1, ReadOne replies (<uint32 1>,) and Read replies (<<uint32
       1>>,). */
    GVariant *value = g_variant_new_uint32(scheme);
    /* Read wraps the value in one more variant than ReadOne. */
    if (strcmp(method, "Read") == 0) value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

static gboolean on_input(gint fd, GIOCondition condition, gpointer data) {
    char line[64];
    /* One byte is held back for the terminator, since read does not add one. */
    ssize_t n = read(fd, line, sizeof line - 1);
    /* End of input or a read error stops the loop, so closing the pipe is how a script ends the
       process. */
    if (n <= 0) {
        g_main_loop_quit(loop);
        return G_SOURCE_REMOVE;
    }
    line[n] = '\0';
    scheme = (guint32)strtoul(line, NULL, 10);
    g_dbus_connection_emit_signal(bus, NULL, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                  "SettingChanged",
                                  g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                                g_variant_new_uint32(scheme)),
                                  NULL);
    /* Waits until the signal has been written to the bus, so a script that sees the "changed" line
       knows it has already gone out. */
    g_dbus_connection_flush_sync(bus, NULL, NULL);
    printf("changed %u\n", scheme);
    /* Output to a pipe is block-buffered, so without the flush a waiting script would not see the
       line. */
    fflush(stdout);
    return G_SOURCE_CONTINUE;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: settings_portal SCHEME\n");
        return 2;
    }
    scheme = (guint32)strtoul(argv[1], NULL, 10);
    GError *error = NULL;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
    if (!bus) {
        fprintf(stderr, "settings_portal: %s\n", error->message);
        return 1;
    }
    GDBusNodeInfo *node = g_dbus_node_info_new_for_xml(xml, NULL);
    /* The property handlers stay NULL because the XML declares no properties. */
    static const GDBusInterfaceVTable vtable = {handle_call, NULL, NULL, {0}};
    /* Exported before the name is requested, so a client that finds the name also finds the
       object. */
    g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable, NULL,
                                      NULL, NULL);
    /* Flag 4 is D-Bus's "do not queue": if another process owns the name, the reply says so at
       once instead of putting this one in line. */
    GVariant *owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, NULL, &error);
    if (!owned) {
        fprintf(stderr, "settings_portal: %s\n", error->message);
        return 1;
    }
    guint32 result = 0;
    g_variant_get(owned, "(u)", &result);
    /* 1 means this connection is now the primary owner. */
    if (result != 1) {
        fprintf(stderr, "settings_portal: the portal's name is taken\n");
        return 1;
    }
    loop = g_main_loop_new(NULL, FALSE);
    /* Hang-up is watched as well, so a closed pipe wakes on_input even with no data left. */
    g_unix_fd_add(0, G_IO_IN | G_IO_HUP, on_input, NULL);
    printf("ready\n");
    fflush(stdout);
    g_main_loop_run(loop);
    return 0;
}
