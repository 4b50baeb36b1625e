#pragma once
// The window's tooltip overlay: at most one tooltip, shown 500 ms after a
// request and removed 300 ms after a hide request; while one is on show (or
// its hide is pending) the next request replaces it at once, remembering the
// previous rectangle so the switch can be animated.

#include "base/positioner.hpp"
#include "platform/context.hpp"
#include "platform/div.hpp"
#include "platform/element.hpp"
#include "platform/task.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace tooltip {

inline constexpr std::chrono::milliseconds kShowDelay{500};
inline constexpr std::chrono::milliseconds kHideDelay{300};

struct TooltipRequest {
    std::function<platform::AnyElement(platform::Window&, platform::App&)> build_view;
    platform::Bounds anchor_bounds;
    popup::Side placement = popup::Side::Top;  // Auto behaves as Top
};

struct TooltipTransition {
    // Present while switching from a tooltip that was on show: (previous, current).
    std::optional<std::pair<platform::Bounds, platform::Bounds>> switched;
    std::uint64_t version = 0;
};

// Draws a tooltip's content view; the component layer installs its look.
using TooltipRenderer = std::function<platform::AnyElement(platform::AnyElement view, const TooltipTransition&,
                                                           platform::Window&, platform::App&)>;

class TooltipOverlay {
public:
    using Context = platform::Context<TooltipOverlay>;

    TooltipOverlay render_with(TooltipRenderer r) && {
        renderer_ = std::move(r);
        return std::move(*this);
    }
    // Nothing without a request; else the content beside its element, drawn
    // deferred above popups, never blocking the mouse.
    platform::AnyElement render(platform::Window& window, Context& cx);

    void request_show(TooltipRequest request, Context& cx);
    void request_hide(Context& cx);
    void hide(Context& cx);

    const std::optional<TooltipRequest>& request() const { return request_; }
    bool hide_pending() const { return hide_pending_; }
    bool switching() const { return switching_; }
    std::optional<platform::Bounds> previous_bounds() const { return previous_bounds_; }
    std::uint64_t version() const { return version_; }
    TooltipTransition transition() const;

    // Where the tooltip of `size` goes in a window: beside its element,
    // centred, 4 pixels from the window's edges.
    std::optional<platform::Point> placement(platform::Size size, const popup::WindowArea& window) const;

private:
    TooltipRenderer renderer_;
    platform::Task<void> show_task_;
    platform::Task<void> hide_task_;
    std::optional<TooltipRequest> request_;
    std::uint64_t generation_ = 0;
    std::uint64_t version_ = 0;
    std::optional<platform::Bounds> previous_bounds_;
    bool hide_pending_ = false;
    bool switching_ = false;
};

}  // namespace tooltip

namespace base {

// The container in which the component layer builds a tooltip's look.
class Tooltip {
public:
    explicit Tooltip(platform::Div d) : div_(std::move(d)) {}
    platform::AnyElement into_element() && { return platform::AnyElement(std::move(div_)); }

private:
    platform::Div div_;
};

}  // namespace base
