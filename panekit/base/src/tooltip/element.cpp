/*
 * Draws the current tooltip, or an empty div when none is requested. The request's view passes
 * through the optional renderer together with the transition, is placed beside the anchor and is
 * then wrapped as deferred content.
 */
#include "base/popup_element.hpp"
#include "base/tooltip.hpp"

#include "platform/deferred.hpp"
#include "platform/window.hpp"

namespace tooltip {

platform::AnyElement TooltipOverlay::render(platform::Window& window, Context& cx) {
    if (!request_) return platform::AnyElement(platform::div());
    platform::App& app = cx.app();
    // Without build_view the view is an empty element, which still goes through the renderer and
    // the positioner.
    platform::AnyElement view = request_->build_view ? request_->build_view(window, app) : platform::AnyElement();
    TooltipTransition t = transition();
    platform::AnyElement content =
        renderer_ ? renderer_(std::move(view), t, window, app) : platform::AnyElement(platform::div().child(std::move(view)));
    // Auto is settled as Top here, before the positioner sees it.
    popup::Side side = request_->placement == popup::Side::Auto ? popup::Side::Top : request_->placement;
    auto positioner = popup::Positioner()
                          .child(std::move(content))
                          .beside(request_->anchor_bounds, side, popup::Align::Center, 0)
                          .margin(4);
    return platform::AnyElement(
        platform::div().child(platform::deferred(platform::AnyElement(std::move(positioner))).priority(popup::kTooltipPriority)));
}

}  // namespace tooltip
