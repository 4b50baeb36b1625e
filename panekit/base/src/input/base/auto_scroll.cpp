/*
 * Turns a pointer near the top or bottom edge of a box into a signed scroll step, and repeats a
 * tick with that step on a timer. The step and the active flag are shared under a mutex, so set
 * can change the speed of a running loop without starting a second one. task_ owns the loop while
 * the timer callback holds a weak reference, so dropping task_ ends it.
 */
#include "base/input/auto_scroll.hpp"

#include <algorithm>

namespace input {

std::optional<float> AutoScroll::compute_delta(platform::Bounds bounds, float y) {
    // With top 0 and height 200, y = 190 lies 6 past 184 and gives 6 / 96 * 52 + 12 = 15.25; the
    // cap on the ratio limits the step to 64.
    constexpr float inset = 16, reach = 96, span = 52, least = 12;
    float top = bounds.top(), bottom = bounds.top() + bounds.size.height;
    if (y > bottom - inset) return std::min((y - (bottom - inset)) / reach, 1.0f) * span + least;
    if (y < top + inset) return -(std::min((top + inset - y) / reach, 1.0f) * span + least);
    return std::nullopt;
}

void AutoScroll::set(bool active, float step, platform::App& app, Tick tick) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->active = active;
        shared_->step = step;
    }
    if (!active) {
        task_.reset();
        return;
    }
    if (task_ && task_->running) return;
    task_ = std::make_shared<Loop>();
    schedule(app, task_, shared_, std::move(tick));
}

void AutoScroll::stop() {
    if (shared_) {
        std::lock_guard lock(shared_->mutex);
        shared_->active = false;
    }
    task_.reset();
    pointer.reset();
}

std::optional<float> AutoScroll::delta() const {
    if (!shared_) return std::nullopt;
    std::lock_guard lock(shared_->mutex);
    return shared_->active ? std::optional(shared_->step) : std::nullopt;
}

void AutoScroll::schedule(platform::App& app, const std::shared_ptr<Loop>& loop, std::shared_ptr<Shared> shared,
                          Tick tick) {
    std::weak_ptr<Loop> weak = loop;
    loop->next = app.spawn_after(TICK, [weak, shared, tick = std::move(tick)](platform::App& a) mutable {
        auto held = weak.lock();
        if (!held) return;
        float step = 0;
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->active) {
                held->running = false;
                return;
            }
            step = shared->step;
        }
        // Runs with the mutex released, because tick may call set or stop, which lock it.
        bool go_on = tick(step, a);
        // The owner may have stopped (or restarted) during the tick: then this
        // loop is no longer the owner's and ends here.
        if (!go_on || held.use_count() == 1) {
            held->running = false;
            return;
        }
        schedule(a, held, std::move(shared), std::move(tick));
    });
}

}  // namespace input
