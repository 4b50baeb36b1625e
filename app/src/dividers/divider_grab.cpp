/*
 * Lays a full-height strip over a thin divider line and hands left presses on it to the caller's
 * listener.
 */
#include "dividers/divider_grab.hpp"

#include "platform/deferred.hpp"

namespace quorvel {

platform::Div with_grab_zone(platform::Div line, platform::Div::Listener<platform::MouseDownEvent> on_down) {
    auto zone = platform::div()
                    .absolute()
                    .w(platform::px(grab_zone_width))
                    .h(platform::percent(100))
                    .cursor(platform::CursorStyle::resize_left_right)
                    .on_mouse_down(platform::MouseButton::left,
                                   [on_down = std::move(on_down)](const platform::MouseDownEvent& e, platform::Window& w,
                                                                  platform::App& a) {
                                       on_down(e, w, a);
                                       w.stop_propagation();  // the press is the divider's, not the pane's beneath
                                   });
    zone.style().top = platform::px(0);
    // With a width of 7 this is -3: three px left of the line, the line's own px, three px right
    // of it.
    zone.style().left = platform::px(-(grab_zone_width - 1) / 2);
    // The zone is absolute, so the line must be positioned itself for top and left to count from
    // it and not from an outer ancestor.
    line.style().position = platform::Position::relative;
    return std::move(line).child(platform::AnyElement(platform::deferred(platform::AnyElement(std::move(zone)))));
}

}  // namespace quorvel
