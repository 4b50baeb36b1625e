#pragma once
// Whether an input's text cursor is drawn at this moment. It blinks every
// 500 ms while the field is focused, stays solid while the user types or moves,
// and resumes 300 ms after the last input. Every scheduled step carries an
// epoch and does nothing once the epoch has moved on.

#include <chrono>
#include <cstddef>

#include "platform/app.hpp"

namespace input {

class BlinkCursor {
public:
    static constexpr platform::Duration BLINK_INTERVAL = std::chrono::milliseconds(500);
    static constexpr platform::Duration PAUSE_DELAY = std::chrono::milliseconds(300);

    using Cx = platform::Context<BlinkCursor>;

    void start(Cx& cx) { blink(epoch_, cx); }
    void pause(Cx& cx);
    void stop(Cx& cx);

    bool visible() const { return visible_; }
    bool paused() const { return paused_; }

private:
    void blink(std::size_t epoch, Cx& cx);

    platform::Task<void> task_;
    std::size_t epoch_ = 0;
    bool visible_ = false;
    bool paused_ = false;
};

}  // namespace input
