/*
 * Pins down when changes made inside an update reach observers and subscribers, and how long
 * entities live. An update runs its callback at once, but notify and emit only queue effects,
 * which are delivered when the outermost update ends, so listeners see finished state. An entity
 * goes with its last strong handle; weak handles then report an error. Each test builds its own
 * TestApp and shares nothing with the others.
 */
#include <gtest/gtest.h>

#include "platform/test_app.hpp"

namespace entity_test {

using namespace platform;

namespace {
struct Counter {
    int count = 0;
};
// Subscribers pick events by this type alone; it needs no base class.
struct Changed {
    int to;
};
}  // namespace

TEST(Entity, ObserverSeesStateAfterWholeUpdate) {
    TestApp t;
    auto counter = t.app.new_entity(Counter{});
    std::vector<int> seen;
    auto sub = t.app.observe(counter.id(), [&](App& app) {
        seen.push_back(counter.read(app).count);
        return true;
    });
    counter.update(t.app, [](Counter& c, Context<Counter>& cx) {
        c.count = 1;
        cx.notify();
        c.count = 2;
        cx.notify();  // one delivery per flush
        c.count = 3;
    });
    // The last write, 3, has no notify after it and is still what the observer reads: state is
    // looked up at delivery, not captured by notify.
    EXPECT_EQ(seen, std::vector<int>{3});
}

TEST(Entity, EffectsWaitForTheOutermostUpdate) {
    TestApp t;
    auto a = t.app.new_entity(Counter{});
    auto b = t.app.new_entity(Counter{});
    std::vector<std::string> log;
    auto s1 = t.app.subscribe<Changed>(b.id(), [&](const Changed& e, App& app) {
        log.push_back("event " + std::to_string(e.to) + " a=" + std::to_string(a.read(app).count));
        return true;
    });
    auto s2 = t.app.observe(a.id(), [&](App&) {
        log.push_back("notify a");
        return true;
    });
    a.update(t.app, [&](Counter& ca, Context<Counter>& cx) {
        ca.count = 1;
        cx.notify();
        // b's update ends while a's is still open, so its event waits too. By delivery a.count is
        // 2, not the 1 it had when the event was emitted.
        b.update(cx, [](Counter& cb, Context<Counter>& cx2) {
            cb.count = 5;
            cx2.emit(Changed{5});
        });
        EXPECT_TRUE(log.empty());  // nothing delivered inside the update
        ca.count = 2;
    });
    // The order is that of notify and emit, not that of registration: b's subscriber was added
    // first.
    EXPECT_EQ(log, (std::vector<std::string>{"notify a", "event 5 a=2"}));
}

TEST(Entity, WeakHandleFailsQuietlyOnceGone) {
    TestApp t;
    WeakEntity<Counter> weak;
    std::vector<std::string> released;
    {
        auto e = t.app.new_entity<Counter>([&](Context<Counter>& cx) {
            weak = cx.weak_entity();
            EXPECT_FALSE(weak.upgrade());  // still being built
            // Detached because nothing keeps the returned subscription, which would otherwise end
            // with this statement.
            cx.on_release([&](Counter& c, App&) { released.push_back("count " + std::to_string(c.count)); }).detach();
            return Counter{7};
        });
        // The strong handle from upgrade is a temporary and dies here, so it does not keep the
        // entity past the block.
        EXPECT_TRUE(weak.upgrade());
        EXPECT_TRUE(weak.update(t.app, [](Counter& c, Context<Counter>&) { return c.count; }).ok());
    }
    // Dropping the last handle was enough to run the release callback, which still got the
    // entity's final state.
    EXPECT_EQ(released, std::vector<std::string>{"count 7"});
    EXPECT_FALSE(weak.upgrade());
    auto r = weak.update(t.app, [](Counter& c, Context<Counter>&) { return c.count; });
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(t.app.entity_count(), 0u);
}

TEST(Entity, NestedUpdateIsReported) {
    TestApp t;
    auto e = t.app.new_entity(Counter{});
    auto weak = e.downgrade();
    e.update(t.app, [&](Counter&, Context<Counter>& cx) {
        // An entity cannot be updated inside its own update. A weak handle returns that as an
        // error, while a strong one ends the process, as the EXPECT_DEATH below shows in a child
        // process.
        auto inner = weak.update(cx, [](Counter&, Context<Counter>&) {});
        ASSERT_FALSE(inner.ok());
        EXPECT_NE(inner.error().message().find("nested update"), std::string::npos);
    });
    EXPECT_DEATH(e.update(t.app, [&](Counter&, Context<Counter>& cx) { e.update(cx, [](Counter&, Context<Counter>&) {}); }),
                 "nested update");
}

TEST(Entity, SubscriptionsEndWithTheirHandleOrSubscriber) {
    TestApp t;
    auto emitter = t.app.new_entity(Counter{});
    struct Listener {
        std::vector<int> got;
        Subscription sub;
    };
    auto listener = t.app.new_entity<Listener>([&](Context<Listener>& cx) {
        Listener l;
        // The handler is passed the listener as self and captures nothing, so the subscription
        // stored in the listener does not keep the listener alive.
        l.sub = cx.subscribe<Changed>(emitter, [](Listener& self, const Changed& e, Context<Listener>&) { self.got.push_back(e.to); });
        return l;
    });
    auto emit = [&](int v) { emitter.update(t.app, [v](Counter&, Context<Counter>& cx) { cx.emit(Changed{v}); }); };
    emit(1);
    EXPECT_EQ(listener.read(t.app).got, std::vector<int>{1});
    listener.update(t.app, [](Listener& l, Context<Listener>&) { l.sub.reset(); });
    emit(2);
    // The second event found no subscriber, as the reset had dropped the handle.
    EXPECT_EQ(listener.read(t.app).got, std::vector<int>{1});
}

TEST(Entity, EntityIdsPrint) {
    TestApp t;
    auto e = t.app.new_entity(Counter{});
    EXPECT_EQ(e.id().to_string(), "EntityId(" + std::to_string(e.id().value) + ")");
}

namespace {
struct Settings {
    int font_size = 14;
};
}  // namespace

TEST(Globals, SetGetUpdateAndObserve) {
    TestApp t;
    EXPECT_FALSE(t.app.has_global<Settings>());
    // Creates the missing global from its default. The observer is added only afterwards, so this
    // creation is not in seen.
    EXPECT_EQ(t.app.default_global<Settings>().font_size, 14);
    std::vector<int> seen;
    auto sub = t.app.observe_global<Settings>([&](App& app) { seen.push_back(app.global<Settings>().font_size); });
    t.app.update_global<Settings>([](Settings& s, App&) {
        s.font_size = 15;
        s.font_size = 16;
    });
    // Two writes in one update make one call, and no notify is needed for a global.
    EXPECT_EQ(seen, std::vector<int>{16});
    t.app.set_global(Settings{20});
    EXPECT_EQ(seen, (std::vector<int>{16, 20}));
    // Changed was never set as a global. Reading a missing one ends the process; it does not
    // create a default as default_global does.
    EXPECT_DEATH((void)t.app.global<Changed>(), "no global");
}

}  // namespace entity_test
