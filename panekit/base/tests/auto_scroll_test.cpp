#include "base/input/auto_scroll.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/test_app.hpp"

namespace input {
namespace auto_scroll_test {
namespace {

using std::chrono::milliseconds;

// An owner that counts its ticks and can ask to end them.
struct Ticker {
    AutoScroll scroll;
    std::vector<float> steps;
    int stop_after = -1;  // ticks before answering "enough"
};

void start(platform::TestApp& t, const platform::Entity<Ticker>& owner, float step) {
    owner.update(t.app, [&](Ticker& k, platform::Context<Ticker>& cx) {
        k.scroll.set(true, step, cx, [](Ticker& self, float s, platform::Context<Ticker>&) {
            self.steps.push_back(s);
            return self.stop_after < 0 || static_cast<int>(self.steps.size()) < self.stop_after;
        });
    });
}

TEST(AutoScrollTask, OneTaskTicksEvery16msWithTheLatestStep) {
    platform::TestApp t;
    auto owner = t.app.new_entity<Ticker>([](platform::Context<Ticker>&) { return Ticker{}; });
    start(t, owner, 12);
    start(t, owner, 20);
    start(t, owner, 30);  // a running task only takes the new step
    t.advance_clock(milliseconds(15));
    EXPECT_TRUE(owner.read(t.app).steps.empty());
    t.advance_clock(milliseconds(1));
    EXPECT_EQ(owner.read(t.app).steps, (std::vector<float>{30}));
    t.advance_clock(milliseconds(32));
    EXPECT_EQ(owner.read(t.app).steps, (std::vector<float>{30, 30, 30}));
    EXPECT_EQ(owner.read(t.app).scroll.delta(), 30.0f);
}

TEST(AutoScrollTask, StopEndsTheTicksAndForgetsThePointer) {
    platform::TestApp t;
    auto owner = t.app.new_entity<Ticker>([](platform::Context<Ticker>&) { return Ticker{}; });
    start(t, owner, -12);
    owner.update(t.app, [](Ticker& k, auto&) { k.scroll.pointer = platform::Point{4, 5}; });
    t.advance_clock(milliseconds(16));
    owner.update(t.app, [](Ticker& k, auto&) { k.scroll.stop(); });
    t.advance_clock(milliseconds(160));
    const Ticker& k = owner.read(t.app);
    EXPECT_EQ(k.steps.size(), 1u);
    EXPECT_FALSE(k.scroll.is_active());
    EXPECT_FALSE(k.scroll.delta());
    EXPECT_FALSE(k.scroll.pointer);

    // Inactive through set as well, and a later start ticks again.
    start(t, owner, 7);
    owner.update(t.app, [](Ticker& k2, platform::Context<Ticker>& cx) {
        k2.scroll.set(false, 7, cx, [](Ticker&, float, platform::Context<Ticker>&) { return true; });
    });
    t.advance_clock(milliseconds(64));
    EXPECT_EQ(owner.read(t.app).steps.size(), 1u);
    start(t, owner, 7);
    t.advance_clock(milliseconds(16));
    EXPECT_EQ(owner.read(t.app).steps.size(), 2u);
}

TEST(AutoScrollTask, TheOwnerDecidesAndAReleasedOwnerEndsTheTask) {
    platform::TestApp t;
    auto owner = t.app.new_entity<Ticker>([](platform::Context<Ticker>&) { return Ticker{}; });
    owner.update(t.app, [](Ticker& k, auto&) { k.stop_after = 2; });
    start(t, owner, 12);
    t.advance_clock(milliseconds(16 * 5));
    EXPECT_EQ(owner.read(t.app).steps.size(), 2u);
    // The task ended by itself: a new set starts another.
    owner.update(t.app, [](Ticker& k, auto&) { k.stop_after = -1; });
    start(t, owner, 12);
    t.advance_clock(milliseconds(16));
    EXPECT_EQ(owner.read(t.app).steps.size(), 3u);

    owner.update(t.app, [](Ticker& k, auto&) { k.scroll.stop(); });

    // The task reaches its owner only weakly: once the owner is gone nothing runs.
    int ticks = 0;
    AutoScroll detached;
    {
        auto gone = t.app.new_entity<Ticker>([](platform::Context<Ticker>&) { return Ticker{}; });
        gone.update(t.app, [&](Ticker&, platform::Context<Ticker>& cx) {
            detached.set(true, 12, cx, [&](Ticker&, float, platform::Context<Ticker>&) {
                ++ticks;
                return true;
            });
        });
    }
    t.advance_clock(milliseconds(16 * 4));
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(t.dispatcher->has_pending_timers());  // the loop ended at its first tick
}

}  // namespace
}  // namespace auto_scroll_test
}  // namespace input
