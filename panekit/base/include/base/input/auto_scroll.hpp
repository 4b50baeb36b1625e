#pragma once
// The edge auto-scroll of a drag selection: while the pointer is held near or
// beyond the top or bottom edge of a scrolling area, a tick every 16 ms asks the
// owner to scroll by a step that grows with the distance. The owner says what
// one tick does (scroll, then move the selection to the pointer) and whether
// the ticks go on; released owners end them. Text inputs, rich text views and
// the window-wide selection each keep one.
//
// Guarantees: at most one tick task per AutoScroll; `set` while running only
// changes the step; `stop`, `set(false, …)` and dropping the AutoScroll end
// the ticks before the next one. Everything runs on the UI thread; the step
// sits behind a mutex only because the task and the owner reach it separately.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/app.hpp"
#include "platform/geometry.hpp"

namespace input {

class AutoScroll {
public:
    static constexpr std::chrono::milliseconds TICK{16};
    // One tick with the current step (pixels, negative towards the top);
    // returns whether to go on.
    using Tick = std::function<bool(float step, platform::App&)>;

    AutoScroll() : shared_(std::make_shared<Shared>()) {}
    AutoScroll(AutoScroll&&) noexcept = default;
    AutoScroll& operator=(AutoScroll&&) noexcept = default;

    // Pixels per tick for a pointer at window y `y` over the scrolling area
    // `bounds`: from 12 at 16 px inside the bottom edge up to 64 at 96 px past
    // that line, negative the same way at the top, none in between (and on
    // either line itself).
    static std::optional<float> compute_delta(platform::Bounds bounds, float y);

    // Stores `active` and `step`. Inactive drops the task; active starts one
    // when none runs, and a running one picks the step up at its next tick.
    void set(bool active, float step, platform::App& app, Tick tick);
    // The same, ticking the owner entity through a weak handle:
    // `tick(T&, float step, Context<T>&) -> bool`. A released owner ends the ticks.
    template <class T, class F>
    void set(bool active, float step, platform::Context<T>& cx, F tick) {
        set(active, step, cx.app(), [weak = cx.weak_entity(), tick = std::move(tick)](float s, platform::App& app) {
            auto go_on = weak.update(app, [&](T& owner, platform::Context<T>& ocx) -> bool { return tick(owner, s, ocx); });
            return go_on.ok() && *go_on;
        });
    }
    // Inactive (the step stays stored), no task, no remembered pointer.
    void stop();
    // The step while active.
    std::optional<float> delta() const;
    bool is_active() const { return delta().has_value(); }

    // The pointer position, in window pixels, the owner wants its ticks to use.
    std::optional<platform::Point> pointer;

private:
    struct Shared {
        mutable std::mutex mutex;
        bool active = false;
        float step = 0;
    };
    // The waiting tick; the task callbacks see it only weakly, so dropping it ends the loop.
    struct Loop {
        platform::Task<void> next;
        bool running = true;
    };
    static void schedule(platform::App& app, const std::shared_ptr<Loop>& loop, std::shared_ptr<Shared> shared,
                         Tick tick);

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Loop> task_;
};

}  // namespace input
