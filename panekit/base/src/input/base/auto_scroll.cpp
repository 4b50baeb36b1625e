#include "base/input/auto_scroll.hpp"

#include "base/input/pointer.hpp"

namespace input {

std::optional<float> AutoScroll::compute_delta(platform::Bounds bounds, float y) { return auto_scroll_delta(bounds, y); }

void AutoScroll::set(std::optional<float> step, platform::App& app, Tick tick) {
    if (!step) {
        stop();
        return;
    }
    cell_->step = step;
    if (cell_->running) return;
    cell_->running = true;
    schedule(app, cell_, ++cell_->generation, std::move(tick));
}

void AutoScroll::stop() {
    if (!cell_) return;
    cell_->step.reset();
    cell_->running = false;
    ++cell_->generation;
    cell_->task = {};  // the pending tick holds the cell: dropping it breaks the loop
}

void AutoScroll::schedule(platform::App& app, const std::shared_ptr<Cell>& cell, std::uint64_t generation, Tick tick) {
    std::weak_ptr<Cell> weak = cell;
    cell->task = app.spawn_after(TICK, [weak, generation, tick](platform::App& a) {
        auto c = weak.lock();
        if (!c || c->generation != generation) return;
        if (!c->step) {
            c->running = false;
            return;
        }
        tick(*c->step, a);
        if (c->generation == generation && c->step) schedule(a, c, generation, tick);
    });
}

}  // namespace input
