/*
 * Checks when tasks, timers and background work run, and what stops them. The first tests use a
 * TestApp, whose clock moves only when the test advances it, so they never sleep. The last two use
 * a real ThreadDispatcher, which the test's thread has to pump with run_ready. A Task owns its
 * work: dropping, replacing or cancelling it stops the work, unless it was detached.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/test_app.hpp"

namespace executor_test {

using namespace platform;
using namespace std::chrono_literals;

TEST(Executor, DroppedTaskNeverRuns) {
    TestApp t;
    int ran = 0;
    {
        auto task = t.app.spawn([&](App&) { ++ran; });
    }
    auto kept = t.app.spawn([&](App&) { return ++ran * 10; });
    t.run_until_parked();
    // spawn only queues, so the first task was dropped before it could start. Had it run, ran
    // would be 2 and the result 20.
    EXPECT_EQ(ran, 1);
    ASSERT_TRUE(kept.is_ready());
    EXPECT_EQ(*kept.result(), 10);
}

TEST(Executor, TimersFireInOrderUnderTheFakeClock) {
    TestApp t;
    std::vector<std::string> log;
    // Created in the order 300, 100, 200, so the log shows that the due time decides, not the
    // order of creation.
    auto late = t.app.spawn_after(300ms, [&](App&) { log.push_back("300"); });
    auto early = t.app.spawn_after(100ms, [&](App&) { log.push_back("100"); });
    t.app.spawn_after(200ms, [&](App&) { log.push_back("200"); }).detach();
    t.advance_clock(150ms);
    EXPECT_EQ(log, std::vector<std::string>{"100"});
    late = Task<void>();  // replacing a task slot cancels the one before
    // This takes the clock to 1.15 s, past the cancelled timer's 300 ms as well.
    t.advance_clock(1s);
    EXPECT_EQ(log, (std::vector<std::string>{"100", "200"}));
    EXPECT_FALSE(t.dispatcher->has_pending_timers());
}

TEST(Executor, WallClockFollowsTheFakeClock) {
    TestApp t;
    auto before = t.app.clock().now();
    t.advance_clock(2s);
    EXPECT_EQ(t.app.clock().now() - before, std::chrono::system_clock::duration(2s));
}

TEST(Executor, BackgroundResultComesBackOnTheUiThread) {
    TestApp t;
    struct Model {
        int value = 0;
    };
    auto model = t.app.new_entity(Model{});
    auto weak = model.downgrade();
    // The first function runs off the UI thread and so touches no app state; its result is handed
    // to the second, which gets the App and may update entities.
    auto task = t.app.background([] { return 21; },
                                 [weak](int v, App& app) { (void)weak.update(app, [v](Model& m, Context<Model>&) { m.value = v * 2; }); });
    EXPECT_EQ(model.read(t.app).value, 0);
    t.run_until_parked();
    EXPECT_EQ(model.read(t.app).value, 42);

    // Cancelled before its result arrives: the continuation never runs.
    auto cancelled = t.app.background([] { return 1; }, [&](int, App& app) {
        model.update(app, [](Model& m, Context<Model>&) { m.value = -1; });
    });
    cancelled.cancel();
    t.run_until_parked();
    EXPECT_EQ(model.read(t.app).value, 42);
}

TEST(Executor, DetachedTimerHoldsItsEntityWeakly) {
    TestApp t;
    struct Blink {
        int ticks = 0;
    };
    int ran = 0;
    {
        auto e = t.app.new_entity(Blink{});
        e.update(t.app, [&](Blink&, Context<Blink>& cx) {
            // The detached timer outlives e, which is dropped at the end of the block. It still
            // fires, so ran becomes 1, but its weak handle can no longer update anything.
            cx.spawn_after(500ms, [&](WeakEntity<Blink> self, App& app) {
                ++ran;
                EXPECT_FALSE(self.update(app, [](Blink& b, Context<Blink>&) { ++b.ticks; }).ok());
            }).detach();
        });
    }
    t.advance_clock(1s);
    EXPECT_EQ(ran, 1);
}

TEST(Executor, ThreadDispatcherRunsBackgroundWorkAndWakes) {
    auto d = std::make_shared<ThreadDispatcher>(2);
    App app(d);
    auto task = app.background([] { return 5; }, [](int v, App&) { return v + 1; });
    // At most 200 waits of 50 ms, about 10 s: a missed wake-up fails the test and does not hang
    // it.
    for (int i = 0; i < 200 && !task.is_ready(); ++i) {
        d->wait(std::chrono::milliseconds(50));
        d->run_ready();
    }
    ASSERT_TRUE(task.is_ready());
    EXPECT_EQ(*task.result(), 6);
}

// The SDL loop sleeps until `next_due`: queued work makes it due at once, a
// timer at its time, and nothing pending lets the loop wait for input alone.
TEST(Executor, ThreadDispatcherSaysWhenItNextHasWork) {
    ThreadDispatcher d(1);
    EXPECT_FALSE(d.next_due());
    const Instant before = d.now();
    // The later timer is posted first, so next_due has to pick the earliest and not the first one
    // posted.
    d.post_after(200ms, [] {});
    d.post_after(100ms, [] {});
    auto due = d.next_due();
    ASSERT_TRUE(due);
    EXPECT_GE(*due, before + 100ms);
    EXPECT_LT(*due, before + 200ms);
    int ran = 0;
    d.post([&] { ++ran; });
    due = d.next_due();
    ASSERT_TRUE(due);
    EXPECT_LE(*due, d.now());
    d.run_ready();
    EXPECT_EQ(ran, 1);
    due = d.next_due();
    ASSERT_TRUE(due);
    // run_ready took only the queued work; the timers still wait, and the earlier one sets the due
    // time again.
    EXPECT_GE(*due, before + 100ms);
}

}  // namespace executor_test
