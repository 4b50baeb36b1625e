/*
 * Adds sideways wheel scrolling to content inside a page that scrolls vertically: a clipped div
 * holds the content, and a mask laid over it catches wheel events whose larger movement is
 * horizontal. Both meet in the scroll handle: the mask adds to its offset and asks for a refresh,
 * and on the next prepaint the follower reads the offset and shifts its child. The inner div must
 * record its bounds before the follower's prepaint, which passes them on to the handle.
 */
#include "base/scrollable_mask.hpp"

#include "platform/window.hpp"

#include <cmath>
#include <memory>

namespace scrollable_mask {

using platform::App;
using platform::Bounds;
using platform::Window;

// Keeps only the stronger axis of a diagonal move, with a tie going to the vertical: (5, -3) gives
// 5, while (3, -5) and (4, 4) give 0.
float ScrollableMask::horizontal_delta(platform::Point d) {
    if (d.x != 0 && d.y != 0) {
        if (std::fabs(d.x) > std::fabs(d.y)) d.y = 0;
        else d.x = 0;
    }
    return d.x;
}

platform::LayoutId ScrollableMask::request_layout(Window& window, App&) {
    platform::Style s;
    s.position = platform::Position::absolute;
    s.width = platform::percent(100);
    s.height = platform::percent(100);
    s.flex_grow = 1;
    s.flex_shrink = 1;
    return window.request_layout(s, {});
}

void ScrollableMask::prepaint(Bounds b, Window& window, App&) {
    // Placed after the content in the flow, moved up by its own height over it.
    window.push_element_id(platform::ElementId(id_.to_string() + "/horizontal"));
    hitbox_ = window.insert_hitbox(Bounds{{b.left(), b.top() - b.size.height}, b.size});
    window.pop_element_id();
}

void ScrollableMask::paint(Bounds b, Window& window, App&) {
    window.push_content_mask(b);
    float line = window.text_style().line_height_px();
    window.on_mouse_event<platform::ScrollWheelEvent>(
        [hb = hitbox_, handle = handle_, line](const platform::ScrollWheelEvent& e, platform::DispatchPhase ph, Window& w,
                                                App&) mutable {
            // Acting in the capture phase lets the mask take a sideways gesture before handlers in
            // the bubble phase see it.
            if (ph != platform::DispatchPhase::capture || !w.is_hitbox_hovered(hb)) return;
            float dx = horizontal_delta(e.delta.pixels(line));
            if (dx == 0) return;  // a vertical gesture goes on to the page
            platform::Point o = handle.offset();
            handle.set_offset({o.x + dx, o.y});
            w.refresh();
            w.stop_propagation();
        });
    window.pop_content_mask();
}

}  // namespace scrollable_mask

namespace {

using platform::App;
using platform::Bounds;
using platform::Window;

// Offsets its child by the handle and tells the handle the container's
// bounds and the child's size; it handles no wheel of its own.
class HandleFollower final : public platform::Element {
public:
    HandleFollower(platform::ScrollHandle handle, std::shared_ptr<Bounds> container, platform::AnyElement child)
        : handle_(std::move(handle)), container_(std::move(container)), child_(std::move(child)) {}
    // Returning the child's own layout id makes the bounds passed to prepaint the child's, so
    // their size is the content size.
    platform::LayoutId request_layout(Window& window, App& app) override { return child_.request_layout(window, app); }
    void prepaint(Bounds bounds, Window& window, App& app) override {
        // The handle learns the sizes before its offset is read, and the offset is in force only
        // while the child is prepainted, so later siblings stay put.
        handle_.update_layout(*container_, bounds.size);
        window.push_element_offset(handle_.offset());
        child_.prepaint(window, app);
        window.pop_element_offset();
    }
    void paint(Bounds, Window& window, App& app) override { child_.paint(window, app); }

private:
    platform::ScrollHandle handle_;
    std::shared_ptr<Bounds> container_;
    platform::AnyElement child_;
};

}  // namespace

platform::AnyElement horizontal_scroll_area(platform::ElementId id, platform::ScrollHandle handle,
                                            const platform::StyleRefinement& style, platform::AnyElement content,
                                            std::source_location at) {
    platform::Div inner = platform::div().id(id).w(platform::percent(100));
    inner.style().refine(style);
    // Clipped on both axes whatever the caller's style.
    auto container = std::make_shared<Bounds>();
    inner = std::move(inner)
                .overflow_hidden()
                .on_prepaint([container](Bounds b, Window&, App&) { *container = b; })
                .child(HandleFollower(handle, container, std::move(content)));
    return platform::AnyElement(platform::div()
                                    .w(platform::percent(100))
                                    .child(std::move(inner))
                                    .child(scrollable_mask::ScrollableMask(platform::ElementId::here(at), handle)));
}
