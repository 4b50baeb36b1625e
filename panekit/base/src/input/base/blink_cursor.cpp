/*
 * Toggles a cursor's visibility on a timer and holds it visible for a while after pause. Each
 * scheduled step carries the epoch it was made with. Since pause and stop change epoch_, an
 * outdated step finds a mismatch, shows the cursor and schedules nothing more.
 */
#include "base/input/blink_cursor.hpp"

namespace input {

void BlinkCursor::blink(std::size_t epoch, Cx& cx) {
    if (paused_ || epoch != epoch_) {
        visible_ = true;
        return;
    }
    visible_ = !visible_;
    cx.notify();
    std::size_t e = ++epoch_;
    task_ = cx.spawn_after(BLINK_INTERVAL, [e](platform::WeakEntity<BlinkCursor> weak, platform::App& app) {
        (void)weak.update(app, [e](BlinkCursor& self, Cx& cx) { self.blink(e, cx); });
    });
}

void BlinkCursor::pause(Cx& cx) {
    visible_ = true;
    paused_ = true;
    cx.notify();
    std::size_t e = ++epoch_;
    task_ = cx.spawn_after(PAUSE_DELAY, [e](platform::WeakEntity<BlinkCursor> weak, platform::App& app) {
        (void)weak.update(app, [e](BlinkCursor& self, Cx& cx) {
            self.paused_ = false;
            self.blink(e, cx);
        });
    });
}

void BlinkCursor::stop(Cx& cx) {
    epoch_ = 0;
    cx.notify();
}

}  // namespace input
