/*
 * Checks how system notifications are tied to windows and toasts. An entry is recorded in an
 * application-wide registry under the tag made from its id; when the desktop answers with that
 * tag, the entry leads back to the window, its toast list and a click handler. Each fixture has
 * its own application, window and list, so counts and entries do not carry over between cases. The
 * last test skips the desktop, closes a toast through the list and counts who is notified.
 */
#include "component/init.hpp"
#include "component/notification.hpp"
#include "component/root.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

namespace notification_test {

using component::Notification;
using component::NotificationId;
using component::NotificationList;
using component::SystemNotificationRegistry;

namespace {

// Empty on purpose: these two types serve as keys for ids, and nothing but their type identity
// matters.
struct Toast {};
struct Other {};

struct Blank {
    platform::AnyElement render(platform::Window&, platform::Context<Blank>&) { return platform::div(); }
};

// Builds the expected text from name() itself, because the standard leaves the spelling of type
// names to the compiler.
std::string type_part(const std::type_info& t) { return std::string("TypeId(") + t.name() + ")"; }

struct Fixture {
    platform::TestApp t;
    std::unique_ptr<platform::Window> window;
    platform::Entity<NotificationList> list;

    Fixture() {
        component::init(t.app);
        auto blank = t.app.new_entity<Blank>([&](platform::Context<Blank>&) { return Blank{}; });
        window = t.open_window(component::Root::window_root(blank));
        t.run_until_parked();
        // Takes the list that belongs to the window's Root. The dereference relies on the window
        // having been opened through window_root().
        list = component::Root::of_window(*window, t.app)->read(t.app).notification_list();
    }
    // Flattens the registry into tag and window pairs that can be compared in one step. The global
    // is tested for first, so a test that recorded nothing gets an empty list.
    std::vector<std::pair<std::string, platform::WindowId>> registry() const {
        std::vector<std::pair<std::string, platform::WindowId>> out;
        if (!t.app.has_global<SystemNotificationRegistry>()) return out;
        for (const auto& [tag, e] : t.app.global<SystemNotificationRegistry>().entries()) out.emplace_back(tag, e.window);
        return out;
    }
};

}  // namespace

TEST(Notifications, SystemTagsNameTheKindAndItsParts) {
    const std::string prefix = "brisel/notification/";
    EXPECT_EQ(NotificationId::of<Toast>().system_tag(), prefix + "Id(" + type_part(typeid(Toast)) + ")");
    EXPECT_EQ(NotificationId::of(typeid(Toast), "saved").system_tag(),
              prefix + "IdAndElementId(" + type_part(typeid(Toast)) + ", ElementId(s:saved))");
    // Equal only with equal kind, type and element id.
    EXPECT_EQ(NotificationId::of<Toast>(), NotificationId::of<Toast>());
    EXPECT_NE(NotificationId::of<Toast>(), NotificationId::of<Other>());
    EXPECT_NE(NotificationId::of(typeid(Toast), "a"), NotificationId::of(typeid(Toast), "b"));
    EXPECT_NE(NotificationId::of(typeid(Toast), "a").system_tag(), NotificationId::of(typeid(Toast), "b").system_tag());
    // The text "1" and the number 1 must not share a tag. The element id's kind is part of it, as
    // the "s:" in the tag above shows.
    EXPECT_NE(NotificationId::of(typeid(Toast), "1").system_tag(), NotificationId::of(typeid(Toast), 1).system_tag());
    EXPECT_NE(NotificationId::of<Toast>(), NotificationId::of(typeid(Toast), "a"));
}

TEST(Notifications, DismissForgetsOnlyTheGivenWindowsEntry) {
    Fixture f;
    auto id = NotificationId::of<Toast>();
    // One id may have an entry per window. The window numbers are made up, which is enough because
    // dismiss() picks the entry by number.
    SystemNotificationRegistry::record(f.t.app, {id, 1, {}, {}});
    SystemNotificationRegistry::record(f.t.app, {id, 2, {}, {}});
    SystemNotificationRegistry::dismiss(f.t.app, id, 2);
    EXPECT_EQ(f.registry(), (std::vector<std::pair<std::string, platform::WindowId>>{{id.system_tag(), 1}}));
    // The desktop is asked to remove the tag although window 1 still has an entry under it.
    EXPECT_EQ(f.t.notifications().removed, std::vector<std::string>{id.system_tag()});
    // No entry left for that window: nothing more reaches the desktop.
    SystemNotificationRegistry::dismiss(f.t.app, id, 2);
    EXPECT_EQ(f.t.notifications().removed.size(), 1u);
}

// The prefix alone decides whether a response is answered. The bare prefix and a tag without an
// entry both lead to a removal and an activation, although the registry has nothing for them.
TEST(Notifications, ResponsesAreAnsweredOnlyWithThePrefix) {
    struct Case {
        const char* name;
        std::string identifier;
        bool answered;  // removed from the desktop and the application activated
    };
    const std::string tag = NotificationId::of<Other>().system_tag();
    const Case cases[] = {
        {"foreign prefix", "other/notification/Id(x)", false},
        {"shorter than the prefix", "brisel/", false},
        {"the bare prefix", "brisel/notification/", true},
        {"no entry for the tag", tag, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // A bystander: no case uses the tag of this entry, so it has to survive each response.
        SystemNotificationRegistry::record(f.t.app, {NotificationId::of<Toast>(), f.window->id(), f.list.downgrade(), {}});
        f.t.notifications().respond(c.identifier, f.t.app);
        EXPECT_EQ(f.t.notifications().removed, c.answered ? std::vector<std::string>{c.identifier} : std::vector<std::string>{});
        EXPECT_EQ(f.t.notifications().activations, c.answered ? 1 : 0);
        EXPECT_EQ(f.registry().size(), 1u);  // the Toast entry is untouched
    }
}

TEST(Notifications, AResponseClosesTheToastAndRunsTheClick) {
    Fixture f;
    auto id = NotificationId::of(typeid(Toast), "saved");
    auto note = f.t.app.new_entity<Notification>([&](platform::Context<Notification>&) { return Notification{}; });
    f.list.update(f.t.app, [&](NotificationList& l, NotificationList::Context&) { l.toasts().push(id, note); });
    int clicks = 0;
    // The registry is given a weak handle to the list, so an entry does not keep a window's toasts
    // alive.
    SystemNotificationRegistry::record(
        f.t.app, {id, f.window->id(), f.list.downgrade(), [&](const platform::ClickEvent&, platform::Window& w, platform::App&) {
                      EXPECT_EQ(&w, f.window.get());
                      ++clicks;
                  }});
    // Makes the later is_active() check meaningful: the window can be active again only because
    // the response activated it.
    f.window->deactivate();
    f.t.notifications().respond(id.system_tag(), f.t.app);
    f.t.run_until_parked();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(f.window->is_active());
    // Closing shows in two places, the flag on the notification and the phase of its toast in the
    // list. Both must change.
    EXPECT_TRUE(note.read(f.t.app).closing);
    EXPECT_EQ(f.list.read(f.t.app).toasts().toasts().front().phase, base::ToastPhase::Closing);
    EXPECT_TRUE(f.registry().empty());
    // The entry left the registry first: one removal, not a second from the close.
    EXPECT_EQ(f.t.notifications().removed, std::vector<std::string>{id.system_tag()});
}

TEST(Notifications, AResponseForAClosedWindowIsDroppedSilently) {
    Fixture f;
    auto id = NotificationId::of<Toast>();
    platform::WindowId gone = 0;
    int clicks = 0;
    {
        auto blank = f.t.app.new_entity<Blank>([&](platform::Context<Blank>&) { return Blank{}; });
        auto other = f.t.open_window(component::Root::window_root(blank));
        f.t.run_until_parked();
        // Only the id leaves this block. `other` owns the window and is destroyed at the closing
        // brace, so the id then names a window that is gone.
        gone = other->id();
    }
    // The handler is there to be counted: if it ran in spite of the missing window, clicks would
    // not stay 0.
    SystemNotificationRegistry::record(f.t.app, {id, gone, {}, [&](const platform::ClickEvent&, platform::Window&, platform::App&) { ++clicks; }});
    f.t.notifications().respond(id.system_tag(), f.t.app);
    EXPECT_EQ(clicks, 0);
    // The entry is used up even though its window no longer exists, and the application is still
    // activated once.
    EXPECT_TRUE(f.registry().empty());
    EXPECT_EQ(f.t.notifications().activations, 1);
}

TEST(Notifications, ClosingAToastTwiceNotifiesOnce) {
    Fixture f;
    auto id = NotificationId::of<Toast>();
    auto note = f.t.app.new_entity<Notification>([&](platform::Context<Notification>&) { return Notification{}; });
    f.list.update(f.t.app, [&](NotificationList& l, NotificationList::Context&) { l.toasts().push(id, note); });
    int note_notified = 0, list_notified = 0;
    // The comma expression counts and then returns true. The observers must stay subscribed, since
    // the list's count has to reach 3.
    auto w1 = f.t.app.observe(note.id(), [&](platform::App&) { return ++note_notified, true; });
    auto w2 = f.t.app.observe(f.list.id(), [&](platform::App&) { return ++list_notified, true; });
    // Read before the first close. The clock moves by hand, so the first close happens at `first`
    // and the second 10 ms later; closing_since must keep the earlier time.
    platform::Instant first = f.t.app.dispatcher().now();
    for (int i = 0; i < 2; ++i) {
        f.list.update(f.t.app, [&](NotificationList& l, NotificationList::Context& cx) { l.close(id, *f.window, cx); });
        f.t.advance_clock(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(note_notified, 1);
    EXPECT_EQ(list_notified, 2);  // the list is notified whether or not a toast changed
    EXPECT_EQ(f.list.read(f.t.app).toasts().toasts().front().closing_since, first);
    // An id that is not in the list still notifies the list.
    f.list.update(f.t.app, [&](NotificationList& l, NotificationList::Context& cx) { l.close(NotificationId::of<Other>(), *f.window, cx); });
    f.t.run_until_parked();
    EXPECT_EQ(list_notified, 3);
}

}  // namespace notification_test
