// The desktop's colour scheme against a stand-in settings portal on a private
// session bus of the test's own.
#include <gio/gio.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/desktop_appearance.hpp"
#include "platform/dispatcher.hpp"
#include "private_bus.hpp"

namespace desktop_appearance_test {

using namespace platform;
using private_bus::Env;

namespace {

// Calls to methods not declared here are refused by GDBus before handle_call sees them.
// SettingChanged can be left out, as emitting a signal does not need a declaration.
constexpr const char* settings_xml = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
  </interface>
</node>)";

// What the stand-in answers: the scheme, and whether it is a portal from
// before ReadOne (Read alone, its value wrapped twice).
struct Portal {
    // Atomic, so that a test's store and handle_call's read stay well defined even on different
    // threads.
    std::atomic<std::uint32_t> scheme{0};
    bool read_only = false;
    bool has_setting = true;
};

// Answers with the scheme whatever namespace and key are asked for, as the arguments are not
// looked at. Each path answers the invocation once and then leaves, since the return call takes
// the invocation over.
void handle_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                 GDBusMethodInvocation* invocation, gpointer data) {
    auto* portal = static_cast<Portal*>(data);
    const bool read_one = std::strcmp(method, "ReadOne") == 0;
    // Tested before has_setting, so a portal with Read alone refuses ReadOne as unknown even when
    // it lacks the setting too.
    if (read_one && portal->read_only) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", "no");
        return;
    }
    if (!portal->has_setting) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound", "none");
        return;
    }
    GVariant* value = g_variant_new_uint32(portal->scheme);
    // The "(v)" below wraps the number once, which is all ReadOne does; Read gets this layer on
    // top, so its reader must unwrap twice. New variants are floating and the reply takes them
    // over, hence no unref here.
    if (!read_one) value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

struct PortalBus : private_bus::PrivateBus {
    PortalBus() {
        static const GDBusInterfaceVTable vtable = {handle_call, nullptr, nullptr, {}};
        // &portal comes back as handle_call's data, so a test changes the answers just by writing
        // to the member. With an empty address there is no bus to serve on, and the tests skip.
        if (!address().empty()) serve(settings_xml, &vtable, &portal);
    }
    // Stores the scheme before the signal goes out, so a listener that answers the signal with a
    // fresh read finds the same value. Only the namespace varies; the key is fixed.
    void announce(const char* name_space, std::uint32_t scheme) {
        portal.scheme = scheme;
        g_dbus_connection_emit_signal(service(), nullptr, "/org/freedesktop/portal/desktop",
                                      "org.freedesktop.portal.Settings", "SettingChanged",
                                      g_variant_new("(ssv)", name_space, "color-scheme", g_variant_new_uint32(scheme)),
                                      nullptr);
        // Emitting only queues the message; the flush blocks until it has been written out to the
        // bus.
        g_dbus_connection_flush_sync(service(), nullptr, nullptr);
    }
    Portal portal;
};

// Runs the dispatcher's UI work until `done` or two seconds have passed.
template <class F>
bool run_until(ThreadDispatcher& d, F done) {
    // The deadline turns a signal that never comes into a false result for the caller's ASSERT,
    // not a hung test. run_ready runs the callbacks on this thread, so `done` can read what they
    // wrote without a lock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        d.wait(std::chrono::milliseconds(20));
        d.run_ready();
    }
    return true;
}

}  // namespace

TEST(DesktopAppearance, ReadFromThePortalDarkOnlyForOne) {
    PortalBus bus;
    if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    // Declared after the bus and so destroyed before it.
    Env address("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
    struct Case {
        std::uint32_t scheme;
        bool read_only;
        bool dark;
    };
    // Only 1 means dark; 0 (no preference) and 2 (light) must give a false that is present, not
    // nullopt. The last two cases refuse ReadOne, so their answer has to come through Read.
    for (const Case c : {Case{1, false, true}, Case{0, false, false}, Case{2, false, false}, Case{1, true, true},
                         Case{2, true, false}}) {
        bus.portal.scheme = c.scheme;
        bus.portal.read_only = c.read_only;
        EXPECT_EQ(read_desktop_dark_appearance(), std::optional<bool>(c.dark))
            << "scheme " << c.scheme << (c.read_only ? " through Read" : "");
    }
    // read_only is still true from the last case: ReadOne fails as unknown, then Read with
    // NotFound.
    bus.portal.has_setting = false;
    EXPECT_EQ(read_desktop_dark_appearance(), std::nullopt) << "a portal without the setting";
}

TEST(DesktopAppearance, NoneWithoutAPortalOrABus) {
    private_bus::PrivateBus bare;
    if (bare.address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    {
        Env address("DBUS_SESSION_BUS_ADDRESS", bare.address().c_str());
        EXPECT_EQ(read_desktop_dark_appearance(), std::nullopt);
    }
    Env address("DBUS_SESSION_BUS_ADDRESS", nullptr);
    // With no address set, GDBus looks for a bus socket under XDG_RUNTIME_DIR. The missing
    // directory keeps the test away from the real session bus of whoever runs it.
    Env runtime("XDG_RUNTIME_DIR", "/nonexistent");
    EXPECT_EQ(read_desktop_dark_appearance(), std::nullopt);
    ThreadDispatcher dispatcher(1);
    std::vector<bool> seen;
    {
        // The dispatcher lives on the stack, so the shared_ptr gets a deleter that does nothing.
        // The watcher is gone before run_ready, which must then find no callback to make.
        DesktopAppearanceWatcher watcher(std::shared_ptr<Dispatcher>(&dispatcher, [](Dispatcher*) {}),
                                         [&](bool dark) { seen.push_back(dark); });
    }
    dispatcher.run_ready();
    EXPECT_TRUE(seen.empty());
}

TEST(DesktopAppearance, TheWatcherHandsOnEachAnnouncedScheme) {
    PortalBus bus;
    if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    Env address("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
    bus.portal.scheme = 1;
    ThreadDispatcher dispatcher(1);
    std::vector<bool> seen;
    // On the heap, so that the test can end the watcher midway while dispatcher and seen, which it
    // uses, live on.
    auto watcher = std::make_unique<DesktopAppearanceWatcher>(
        std::shared_ptr<Dispatcher>(&dispatcher, [](Dispatcher*) {}), [&](bool dark) { seen.push_back(dark); });
    // Its first read.
    ASSERT_TRUE(run_until(dispatcher, [&] { return seen.size() == 1; }));
    EXPECT_TRUE(seen[0]);
    // The watcher asks for its match at the bus before it reads: once the answer is in, it hears the signals.
    bus.announce("org.freedesktop.appearance", 0);
    ASSERT_TRUE(run_until(dispatcher, [&] { return seen.size() == 2; }));
    EXPECT_FALSE(seen.back());
    const std::size_t before = seen.size();
    bus.announce("org.gnome.desktop.interface", 1);  // another namespace's key of the same name
    bus.announce("org.freedesktop.appearance", 1);
    ASSERT_TRUE(run_until(dispatcher, [&] { return seen.size() > before; }));
    // Both signals said dark, so only the count shows that the other namespace's one was dropped.
    EXPECT_EQ(seen.size(), before + 1);
    EXPECT_TRUE(seen.back());
    // Nothing reaches the callback after the watcher is gone.
    watcher.reset();
    bus.announce("org.freedesktop.appearance", 0);
    // There is no condition to wait on for something that must not happen, so the test allows 100
    // ms and then runs whatever was queued.
    dispatcher.wait(std::chrono::milliseconds(100));
    dispatcher.run_ready();
    EXPECT_EQ(seen.size(), before + 1);
}

}  // namespace desktop_appearance_test
