/*
 * Runs the timing of tooltips: the first one appears after a delay, a new one replaces a visible
 * one at once, and hiding waits too. The timers share generation_, whose value is captured when a
 * timer starts and compared when it fires. request_ holds the tooltip being shown, while
 * previous_bounds_ and switching_ let transition() describe a move between anchors.
 */
#include "base/tooltip.hpp"

namespace tooltip {

namespace {

bool pending(const platform::Task<void>& t) { return !t.is_empty() && !t.is_ready(); }

}  // namespace

void TooltipOverlay::request_show(TooltipRequest request, Context& cx) {
    // Cancelled first, so a tooltip about to vanish is not taken down under the new request.
    hide_task_.cancel();
    if (!request_ && !hide_pending_) {
        // If request A takes generation 4 and request B takes 5 before the delay ends, A's
        // callback finds 5 and leaves without showing.
        std::uint64_t g = ++generation_;
        show_task_ = cx.spawn_after(kShowDelay, [g, request = std::move(request)](
                                                    platform::WeakEntity<TooltipOverlay> weak, platform::App& app) mutable {
            // A dropped overlay or a newer request makes this a no-op.
            (void)weak.update(app, [&](TooltipOverlay& self, Context& cx) {
                if (self.generation_ != g) return;
                self.request_ = std::move(request);
                self.previous_bounds_.reset();
                self.switching_ = false;
                ++self.version_;
                cx.notify();
            });
        });
        return;
    }
    bool was_showing = request_.has_value();
    // The old anchor has to be saved before request_ is overwritten below.
    if (request_)
        previous_bounds_ = request_->anchor_bounds;
    else
        previous_bounds_.reset();
    request_ = std::move(request);
    show_task_.cancel();
    switching_ = was_showing;
    ++version_;
    cx.notify();
}

void TooltipOverlay::request_hide(Context& cx) {
    // This also drops a tooltip still waiting to appear; with none showing there is nothing to
    // redraw, so the method returns without notifying.
    show_task_.cancel();
    if (!request_) return;
    std::uint64_t g = ++generation_;
    hide_pending_ = true;
    hide_task_ = cx.spawn_after(kHideDelay, [g](platform::WeakEntity<TooltipOverlay> weak, platform::App& app) {
        (void)weak.update(app, [&](TooltipOverlay& self, Context& cx) {
            if (self.generation_ != g) return;
            self.request_.reset();
            self.previous_bounds_.reset();
            self.hide_pending_ = false;
            cx.notify();
        });
    });
}

void TooltipOverlay::hide(Context& cx) {
    // Read before the resets, because afterwards these terms could no longer tell whether there
    // was anything to take down.
    bool active = request_ || previous_bounds_ || hide_pending_ || pending(show_task_) || pending(hide_task_);
    request_.reset();
    previous_bounds_.reset();
    hide_pending_ = false;
    show_task_.cancel();
    hide_task_.cancel();
    if (active) cx.notify();
}

TooltipTransition TooltipOverlay::transition() const {
    TooltipTransition t;
    t.version = version_;
    // Set only for a direct swap, as the pair of old and new anchor bounds.
    if (switching_ && previous_bounds_ && request_) t.switched = std::make_pair(*previous_bounds_, request_->anchor_bounds);
    return t;
}

std::optional<platform::Point> TooltipOverlay::placement(platform::Size size, const popup::WindowArea& window) const {
    if (!request_) return std::nullopt;
    // The 0 and 4 match what render() gives its positioner; change them together.
    popup::BesideRect beside{request_->anchor_bounds, request_->placement, popup::Align::Center, 0};
    return popup::round_to_pixels(popup::place(beside, size, 4, window));
}

}  // namespace tooltip
