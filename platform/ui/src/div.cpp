/*
 * Turns a box description into layout, hit areas, drawing and event listeners. The window drives
 * it in a fixed order: request_layout settles the style and the element path, prepaint inserts the
 * hitbox and places the children, and paint draws and registers listeners. Each step relies on
 * what the one before it left in path_, resolved_, layout_id_ and hitbox_. What a step pushes on
 * the window it pops before returning, so that siblings start from the same state.
 */
#include "platform/div.hpp"

#include <cmath>

namespace platform {

Div::Div() = default;
Div::Div(Div&&) noexcept = default;
Div::~Div() = default;

void ScrollHandle::set_offset(Point offset) {
    // Offsets run from minus the maximum up to zero. Content 500 high in a box 200 high gives a
    // maximum of 300, so a request for -350 becomes -300 and one for 20 becomes 0.
    Point max = max_offset();
    state_->offset = {std::clamp(offset.x, -max.x, 0.0f), std::clamp(offset.y, -max.y, 0.0f)};
}

Point ScrollHandle::max_offset() const {
    // Content smaller than the box yields zero rather than a negative number, which also keeps the
    // lower limit of the clamp in set_offset from passing its upper one.
    return {std::max(0.0f, state_->content.width - state_->bounds.size.width),
            std::max(0.0f, state_->content.height - state_->bounds.size.height)};
}

Div&& Div::key_context(std::string_view context) && {
    auto parsed = KeyContext::parse(context);
    if (!parsed) fatal(parsed.error().message());
    key_context_ = std::move(parsed).value();
    return std::move(*this);
}

// Called first in all three phases, so that children are reached under the same path in each. The
// caller must match it with pop_element_id.
void Div::push_id(Window& window) const {
    if (id_) window.push_element_id(*id_);
    else window.push_anonymous_child();
}

bool Div::needs_hitbox() const {
    // Reads resolved_ as well as the listeners, so the answer holds only after request_layout.
    return hover_ || active_ || !group_.empty() || !drag_over_.empty() || block_mouse_ || style_.cursor ||
           !mouse_down_.empty() || !mouse_up_.empty() || !mouse_move_.empty() || !scroll_wheel_.empty() ||
           !click_.empty() || !down_out_.empty() || !up_out_.empty() || drag_ || !drops_.empty() ||
           resolved_.overflow_x == Overflow::scroll || resolved_.overflow_y == Overflow::scroll;
}

ScrollHandle Div::scroll_handle(Window& window) {
    if (scroll_) {
        // A handle supplied by the owner is also offered to the window under the path; otherwise
        // the window's own entry at that path is used, which lets prepaint and paint ask for the
        // same one.
        window.element_state_at<ScrollHandle>(path_ + "/scroll", [&] { return *scroll_; });
        return *scroll_;
    }
    return window.element_state_at<ScrollHandle>(path_ + "/scroll", [] { return ScrollHandle(); });
}

LayoutId Div::request_layout(Window& window, App& app) {
    push_id(window);
    path_ = window.element_path();
    // The refinements work on a copy, leaving style_ as it was given. They apply in order, so
    // where hover and active set the same field, active wins. Hover is looked up by path because
    // this pass inserts its hitbox only later, in prepaint.
    StyleRefinement r = style_;
    if (hover_ && window.was_hovered(path_)) hover_(r);
    for (auto& [group, f] : group_hover_)
        if (window.was_group_hovered(group)) f(r);
    if (active_ && window.is_pressed(path_)) active_(r);
    if (auto& drag = window.active_drag_state(); drag && window.was_hovered(path_))
        for (auto& [type, f] : drag_over_)
            if (type == drag->type) f(r);
    resolved_ = r.to_style();
    window.push_text_style(resolved_.text);
    std::vector<LayoutId> ids;
    ids.reserve(children_.size());
    // The children are laid out first, since their ids go into this element's own node, and inside
    // its text style, so that they inherit it.
    for (auto& c : children_) ids.push_back(c.request_layout(window, app));
    window.pop_text_style();
    LayoutId id = window.request_layout(resolved_, std::move(ids));
    window.pop_element_id();
    layout_id_ = id;
    return id;
}

void Div::prepaint(Bounds bounds, Window& window, App& app) {
    push_id(window);
    window.record_bounds(bounds);
    // Zero stands for no hitbox; paint tests for it before setting a cursor.
    hitbox_ = 0;
    if (needs_hitbox()) {
        hitbox_ = window.insert_hitbox(bounds, block_mouse_);
        if (!group_.empty()) window.set_group_hitbox(group_, hitbox_);
    }
    for (auto& hook : prepaint_hooks_) hook(bounds, window, app);
    bool scroll_x = resolved_.overflow_x == Overflow::scroll, scroll_y = resolved_.overflow_y == Overflow::scroll;
    scroll_offset_ = {};
    if (scroll_x || scroll_y) {
        ScrollHandle handle = scroll_handle(window);
        // The handle must learn the current box and content size before its offset is read for the
        // children.
        handle.update_layout(bounds, window.layout_content_size(layout_id_));
        scroll_offset_ = {scroll_x ? handle.offset().x : 0, scroll_y ? handle.offset().y : 0};
    }
    bool clip = resolved_.overflow_x != Overflow::visible || resolved_.overflow_y != Overflow::visible;
    if (clip) window.push_content_mask(bounds);
    // Pushed even when the offset is zero, so the pop below needs no condition.
    window.push_element_offset(scroll_offset_);
    window.push_text_style(resolved_.text);
    for (auto& c : children_) c.prepaint(window, app);
    window.pop_text_style();
    window.pop_element_offset();
    if (clip) window.pop_content_mask();
    window.pop_element_id();
}

void Div::paint(Bounds bounds, Window& window, App& app) {
    push_id(window);
    Scene& scene = window.paint_scene();
    const Style& s = resolved_;
    bool faded = s.opacity < 1;
    if (faded) scene.push_opacity(s.opacity);
    // Shadows go into the scene before the background quad and so lie beneath it.
    for (auto& sh : s.box_shadows)
        scene.insert(Shadow{bounds, s.corner_radii, sh.color, sh.offset, sh.blur_radius, sh.spread_radius});
    Edges<float> borders = s.border_widths();
    bool has_border = borders.top > 0 || borders.right > 0 || borders.bottom > 0 || borders.left > 0;
    if ((s.background && !s.background->is_transparent()) || has_border) {
        Quad q;
        q.bounds = bounds;
        q.background = s.background.value_or(Background());
        q.border_color = s.border_color;
        q.border_widths = borders;
        q.corner_radii = s.corner_radii;
        window.paint_quad(q);
    }
    if (s.cursor && hitbox_) window.set_cursor_style(*s.cursor, hitbox_);
    if (a11y_) window.record_accessibility(*a11y_, focus_ ? std::optional<FocusId>(focus_.id()) : std::nullopt);

    // The node stays open until the children are painted, so that theirs nest inside it.
    bool node = key_context_ || focus_ || !actions_.empty();
    if (node) window.begin_dispatch_node(key_context_ ? &*key_context_ : nullptr, focus_ ? &focus_ : nullptr);
    for (auto& a : actions_) window.on_action(a.type, a.f, a.phase);

    // The listeners capture the hitbox id and copies of the callbacks, so they hold no reference
    // to this Div.
    HitboxId hb = hitbox_;
    for (auto& m : mouse_down_)
        window.on_mouse_event<MouseDownEvent>([hb, m](const MouseDownEvent& e, DispatchPhase ph, Window& w, App& a) {
            if (ph == m.phase && e.button == m.button && w.is_hitbox_hovered(hb)) m.f(e, w, a);
        });
    for (auto& m : mouse_up_)
        window.on_mouse_event<MouseUpEvent>([hb, m](const MouseUpEvent& e, DispatchPhase ph, Window& w, App& a) {
            if (ph == DispatchPhase::bubble && e.button == m.button && w.is_hitbox_hovered(hb)) m.f(e, w, a);
        });
    for (auto& f : mouse_move_)
        window.on_mouse_event<MouseMoveEvent>([hb, f](const MouseMoveEvent& e, DispatchPhase ph, Window& w, App& a) {
            if (ph == DispatchPhase::bubble && w.is_hitbox_hovered(hb)) f(e, w, a);
        });
    for (auto& f : scroll_wheel_)
        window.on_mouse_event<ScrollWheelEvent>([hb, f](const ScrollWheelEvent& e, DispatchPhase ph, Window& w, App& a) {
            if (ph == DispatchPhase::bubble && w.is_hitbox_hovered(hb)) f(e, w, a);
        });
    for (auto& f : down_out_)
        window.on_mouse_event<MouseDownEvent>([hb, f](const MouseDownEvent& e, DispatchPhase ph, Window& w, App& a) {
            // Outside presses are tested by position and in the capture phase, ahead of the bubble
            // phase in which the ordinary listeners here run.
            if (ph == DispatchPhase::capture && !w.hitbox_contains(hb, e.position)) f(e, w, a);
        });
    for (auto& m : up_out_)
        window.on_mouse_event<MouseUpEvent>([hb, m](const MouseUpEvent& e, DispatchPhase ph, Window& w, App& a) {
            if (ph == DispatchPhase::capture && e.button == m.button && !w.hitbox_contains(hb, e.position)) m.f(e, w, a);
        });
    if (!click_.empty()) {
        // A click needs both press and release over the hitbox. The press is kept in the window
        // under this key, and a release that finds none there does nothing. Dragging has a key of
        // its own, so an element can have both.
        std::string key = path_ + "#click";
        auto clicks = click_;
        window.on_mouse_event<MouseDownEvent>([hb, key](const MouseDownEvent& e, DispatchPhase ph, Window& w, App&) {
            if (ph == DispatchPhase::bubble && e.button == MouseButton::left && w.is_hitbox_hovered(hb))
                w.pending_presses()[key] = e;
        });
        window.on_mouse_event<MouseUpEvent>([hb, key, clicks](const MouseUpEvent& e, DispatchPhase ph, Window& w, App& a) {
            if (ph != DispatchPhase::bubble || e.button != MouseButton::left || !w.is_hitbox_hovered(hb)) return;
            auto it = w.pending_presses().find(key);
            if (it == w.pending_presses().end()) return;
            ClickEvent click{it->second, e};
            for (auto& f : clicks) f(click, w, a);
        });
    }
    if (drag_) {
        std::string key = path_ + "#drag";
        auto drag = *drag_;
        Point origin = bounds.origin;
        window.on_mouse_event<MouseDownEvent>([hb, key](const MouseDownEvent& e, DispatchPhase ph, Window& w, App&) {
            if (ph == DispatchPhase::bubble && e.button == MouseButton::left && w.is_hitbox_hovered(hb))
                w.pending_presses()[key] = e;
        });
        // The hitbox is not tested here, so a drag can still start once the pointer has left the
        // element with the button held.
        window.on_mouse_event<MouseMoveEvent>([key, drag, origin](const MouseMoveEvent& e, DispatchPhase ph, Window& w, App&) {
            if (ph != DispatchPhase::bubble || w.has_active_drag() || e.pressed_button != MouseButton::left) return;
            auto it = w.pending_presses().find(key);
            if (it == w.pending_presses().end()) return;
            Point d = e.position - it->second.position;
            // A move of (1, 1) is about 1.4 long and starts nothing; one of (2, 0) does.
            if (std::hypot(d.x, d.y) < 2) return;  // a drag starts after a small move
            // The last value is where in the box the press fell, so that the grabbed point can
            // stay under the pointer.
            w.start_drag({drag.type, drag.payload, drag.view, it->second.position - origin});
        });
    }
    for (auto& drop : drops_)
        window.on_mouse_event<MouseUpEvent>([hb, drop](const MouseUpEvent& e, DispatchPhase ph, Window& w, App& a) {
            if (ph != DispatchPhase::bubble || e.button != MouseButton::left || !w.is_hitbox_hovered(hb)) return;
            auto& active = w.active_drag_state();
            if (active && active->type == drop.type) drop.f(active->payload.get(), w, a);
        });
    if (s.overflow_x == Overflow::scroll || s.overflow_y == Overflow::scroll) {
        ScrollHandle handle = scroll_handle(window);
        bool sx = s.overflow_x == Overflow::scroll, sy = s.overflow_y == Overflow::scroll;
        // Read before this element's own text style is pushed, so it is the surrounding line
        // height.
        float line = window.text_style().line_height_px();
        window.on_mouse_event<ScrollWheelEvent>([hb, handle, sx, sy, line](const ScrollWheelEvent& e, DispatchPhase ph,
                                                                           Window& w, App&) mutable {
            if (ph != DispatchPhase::bubble || !w.is_hitbox_hovered(hb)) return;
            Point d = e.delta.pixels(line);
            Point before = handle.offset();
            handle.set_offset({before.x + (sx ? d.x : 0), before.y + (sy ? d.y : 0)});
            // When the clamp leaves the offset as it was, the event goes on to other listeners. At
            // the top, a further move of +20 is cut back to 0 and an outer scroller can take it.
            if (handle.offset() != before) {
                w.refresh();
                w.stop_propagation();
            }
        });
    }

    bool clip = s.overflow_x != Overflow::visible || s.overflow_y != Overflow::visible;
    // Pushed only after the box itself is drawn, so a shadow reaching past the bounds is not cut
    // off by the element's own mask.
    if (clip) window.push_content_mask(bounds);
    window.push_text_style(s.text);
    for (auto& c : children_) c.paint(window, app);
    window.pop_text_style();
    if (clip) window.pop_content_mask();
    if (node) window.end_dispatch_node();
    if (faded) scene.pop_opacity();
    window.pop_element_id();
}

}  // namespace platform
