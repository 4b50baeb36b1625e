#include "base/popup_element.hpp"

#include "platform/deferred.hpp"
#include "platform/frame_settle.hpp"
#include "platform/window.hpp"

#include <algorithm>
#include <memory>

namespace popup {

using platform::AnyElement;
using platform::App;
using platform::Window;

platform::LayoutId Positioner::request_layout(Window& window, App& app) {
    std::vector<platform::LayoutId> ids;
    for (auto& c : children_) ids.push_back(c.request_layout(window, app));
    platform::Style s;
    s.position = platform::Position::absolute;
    s.display = platform::Display::flex;
    // Room for the content's own size wherever the node sits: nothing shrinks or stretches it.
    s.width = platform::px(window.viewport_size().width);
    s.height = platform::px(window.viewport_size().height);
    s.align_items = platform::Align::start;
    return window.request_layout(s, std::move(ids));
}

void Positioner::prepaint(Bounds, Window& window, App& app) {
    if (children_.empty()) return;
    // The union of the children, from the smallest origin to the far corner.
    Point origin{1e30f, 1e30f}, far{0, 0};
    for (auto& c : children_) {
        Bounds b = window.layout_bounds(c.layout_id());
        origin = {std::min(origin.x, b.left()), std::min(origin.y, b.top())};
        far = {std::max(far.x, b.right()), std::max(far.y, b.bottom())};
    }
    Size size{std::max(0.0f, far.x - origin.x), std::max(0.0f, far.y - origin.y)};
    WindowArea area{window.viewport_size(), 0};
    Point p = std::visit([&](const auto& placement) { return place(placement, size, margin_, area); }, placement_);
    if (occlude_) window.insert_hitbox(Bounds{p, size}, true);
    window.push_element_offset(round_to_pixels(p - origin));
    for (auto& c : children_) c.prepaint(window, app);
    window.pop_element_offset();
}

void Positioner::paint(Bounds, Window& window, App& app) {
    for (auto& c : children_) c.paint(window, app);
}

Popup::Popup(platform::ElementId id, AnyElement trigger)
    : id_(id), wrapper_(platform::div().id(std::move(id))), trigger_(std::move(trigger)) {}

AnyElement Popup::render(Window& window, App&) && {
    auto anchor_state = window.element_state_at<std::shared_ptr<PopupAnchorState>>(
        window.element_path() + "/" + id_.key() + "/popup-anchor", [] { return std::make_shared<PopupAnchorState>(); });
    // The rectangle's top edge is the trigger's bottom edge; its left edge and size are the wrapper's.
    auto measure = [anchor_state](Bounds b, Window& w, App&) {
        bool first = !anchor_state->measured;
        anchor_state->bounds = Bounds{{b.left(), b.bottom()}, b.size};
        anchor_state->measured = true;
        // The content is placed from this measurement: draw it before the frame is shown.
        if (first) platform::redraw_before_showing(w);
    };
    platform::Div wrapper = std::move(wrapper_).child(std::move(trigger_)).on_prepaint(measure);
    wrapper.style().refine(style_);
    if (!content_ || !anchor_state->measured) return AnyElement(std::move(wrapper));
    Point at = popup_anchor_point(anchor_state->bounds, anchor_);
    auto positioner = Positioner().child(std::move(content_)).at_point(at, anchor_).margin(8).occlude(true);
    return AnyElement(std::move(wrapper).child(platform::deferred(AnyElement(std::move(positioner))).priority(kPopupPriority)));
}

}  // namespace popup
