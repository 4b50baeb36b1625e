#pragma once
// The edge auto-scroll of a drag selection: while the pointer is held near or
// beyond the top or bottom edge, a tick every 16 ms scrolls by a step that
// grows with the distance, and the selection follows the text under the
// pointer. Everything runs on the UI thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/app.hpp"
#include "platform/geometry.hpp"

namespace input {

class AutoScroll {
public:
    static constexpr std::chrono::milliseconds TICK{16};
    using Tick = std::function<void(float step, platform::App&)>;

    AutoScroll() : cell_(std::make_shared<Cell>()) {}
    AutoScroll(AutoScroll&&) noexcept = default;
    AutoScroll& operator=(AutoScroll&&) noexcept = default;
    ~AutoScroll() { stop(); }

    // Pixels per tick for a pointer at `y`: positive within 16 px of the bottom
    // edge or below it, negative near or above the top, none in between.
    static std::optional<float> compute_delta(platform::Bounds bounds, float y);

    // Stores the step; none stops. A step starts the ticks when none run.
    void set(std::optional<float> step, platform::App& app, Tick tick);
    void stop();
    bool is_active() const { return cell_ && cell_->running; }
    std::optional<float> step() const { return cell_ ? cell_->step : std::nullopt; }

private:
    struct Cell {
        std::optional<float> step;
        std::uint64_t generation = 0;
        bool running = false;
        platform::Task<void> task;
    };
    static void schedule(platform::App& app, const std::shared_ptr<Cell>& cell, std::uint64_t generation, Tick tick);

    std::shared_ptr<Cell> cell_;
};

}  // namespace input
