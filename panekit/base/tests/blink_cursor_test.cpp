/*
 * Drives a BlinkCursor entity on a simulated clock and checks what it shows at the exact
 * millisecond of a change. The tests pin down the 500 ms flips, the 300 ms hold after a pause, and
 * how start, pause and stop treat a step that is already scheduled. The checks depend on the sum
 * of the earlier clock advances, so changing one advance shifts those that follow it.
 */
#include "base/input/blink_cursor.hpp"

#include <gtest/gtest.h>

#include "platform/test_app.hpp"

namespace input {
namespace blink_cursor_test {
namespace {

using std::chrono::milliseconds;

struct Blink {
    platform::TestApp t;
    // t is declared first because this initializer uses t.app; the entity handle is then also
    // released before the app.
    platform::Entity<BlinkCursor> cursor = t.app.new_entity<BlinkCursor>([](BlinkCursor::Cx&) { return BlinkCursor{}; });
    bool visible() { return cursor.read(t.app).visible(); }
    void start() { cursor.update(t.app, [](BlinkCursor& b, BlinkCursor::Cx& cx) { b.start(cx); }); }
    void pause() { cursor.update(t.app, [](BlinkCursor& b, BlinkCursor::Cx& cx) { b.pause(cx); }); }
    void stop() { cursor.update(t.app, [](BlinkCursor& b, BlinkCursor::Cx& cx) { b.stop(cx); }); }
};

TEST(BlinkCursor, FlipsEveryInterval) {
    Blink b;
    EXPECT_FALSE(b.visible());
    b.t.advance_clock(milliseconds(1000));
    EXPECT_FALSE(b.visible());  // hidden until the first start
    b.start();
    EXPECT_TRUE(b.visible());
    b.t.advance_clock(milliseconds(499));
    EXPECT_TRUE(b.visible());
    b.t.advance_clock(milliseconds(1));
    EXPECT_FALSE(b.visible());
    b.t.advance_clock(milliseconds(500));
    EXPECT_TRUE(b.visible());
    b.t.advance_clock(milliseconds(200));
    b.start();  // flips at once and restarts the period
    EXPECT_FALSE(b.visible());
    // This reaches 500 ms after the last timed flip, when the old step was due. Staying hidden
    // shows that start replaced it; the new step comes 500 ms after the second start.
    b.t.advance_clock(milliseconds(300));
    EXPECT_FALSE(b.visible());
    b.t.advance_clock(milliseconds(200));
    EXPECT_TRUE(b.visible());
}

TEST(BlinkCursor, TypingKeepsItSolidThenItResumes) {
    Blink b;
    b.start();
    // The pauses come 100 ms apart, so the 300 ms wait begins again each time, and the step that
    // start scheduled for 500 ms hides nothing.
    for (int i = 0; i < 5; ++i) {
        b.pause();
        b.t.advance_clock(milliseconds(100));
        EXPECT_TRUE(b.visible());
    }
    b.t.advance_clock(milliseconds(199));
    EXPECT_TRUE(b.visible());
    b.t.advance_clock(milliseconds(1));  // 300 ms after the last pause
    EXPECT_FALSE(b.visible());
    b.t.advance_clock(milliseconds(500));
    EXPECT_TRUE(b.visible());
}

TEST(BlinkCursor, StartWhilePausedAndStop) {
    Blink b;
    b.pause();
    b.start();
    EXPECT_TRUE(b.visible());  // shown, nothing scheduled
    b.t.advance_clock(milliseconds(300));
    EXPECT_FALSE(b.visible());  // the pending resume still resumes
    b.stop();
    b.t.advance_clock(milliseconds(500));
    EXPECT_TRUE(b.visible());  // the stale step only shows it
    b.t.advance_clock(milliseconds(2000));
    EXPECT_TRUE(b.visible());  // and blinking has ended
    // The cursor was left visible, so the immediate flip in start hides it.
    b.start();
    EXPECT_FALSE(b.visible());
    b.t.advance_clock(milliseconds(500));
    EXPECT_TRUE(b.visible());
}

TEST(BlinkCursor, DroppedWhileAStepIsPending) {
    platform::TestApp t;
    {
        auto cursor = t.app.new_entity<BlinkCursor>([](BlinkCursor::Cx&) { return BlinkCursor{}; });
        cursor.update(t.app, [](BlinkCursor& b, BlinkCursor::Cx& cx) { b.start(cx); });
    }
    t.advance_clock(milliseconds(1000));  // nothing to run against
    SUCCEED();
}

}  // namespace
}  // namespace blink_cursor_test
}  // namespace input
