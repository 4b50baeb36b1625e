#include "component/native_menu/fallback.hpp"

#include "menu/menu_placement.hpp"

#include "platform/anchored.hpp"
#include "platform/deferred.hpp"
#include "platform/div.hpp"
#include "platform/window.hpp"

namespace component {

void FallbackMenuOverlay::clear(Context& cx) {
    if (!held_) return;
    held_.reset();
    cx.notify();
}

platform::AnyElement FallbackMenuOverlay::render(platform::Window& window, Context& cx) {
    platform::Div container = platform::div();
    if (!held_) return platform::AnyElement(std::move(container));
    // The margin is padding around the menu, so snapping the padded box to
    // the window keeps the menu itself that far inside.
    platform::Point corner{position_.x - menu_placement::kWindowMargin, position_.y - menu_placement::kWindowMargin};
    auto placed = platform::anchored()
                      .position(corner)
                      .fit(platform::AnchorFit::snap_to_window)
                      .child(platform::div().p(platform::px(menu_placement::kWindowMargin)).child(held_->render(window, cx.app())));
    return platform::AnyElement(std::move(container).child(
        platform::deferred(platform::AnyElement(std::move(placed))).priority(menu_placement::kMenuPriority)));
}

}  // namespace component
