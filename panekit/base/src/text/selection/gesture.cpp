// The mouse gesture of the window-wide selection: a press clears and places
// the anchor, a drag moves the head (scrolling at the edges), a release ends.

#include <algorithm>
#include <utility>

#include "base/global_state.hpp"
#include "base/text/selection/window_selection_state.hpp"

namespace selection {

namespace {

using platform::App;
using platform::DispatchPhase;
using platform::Window;

bool selection_suppressed(const App& app) {
    return app.has_global<base::GlobalState>() && app.global<base::GlobalState>().suppress_selection;
}

void emit_scroll_step(const platform::WeakEntity<SelectableTextState>& participant, std::optional<float> step,
                      App& app) {
    (void)participant.update(app, [&](SelectableTextState&, SelectableTextState::Cx& pcx) {
        pcx.emit(TextSelectionEvent::of_scroll_step(step));
    });
}

Window* window_by_id(App& app, std::uint64_t id) {
    for (Window* w : app.windows())
        if (w->id() == id) return w;
    return nullptr;
}

}  // namespace

ClearHandlers WindowSelectionState::prepare_for_mouse_down(bool keep_anchor, App& app) {
    stop_anchor_auto_scroll(app);
    pending_anchor = keep_anchor ? anchor : std::nullopt;
    anchor.reset();
    head.reset();
    selecting = false;
    has_range = false;
    return reset_participants(app);
}

void WindowSelectionState::begin_in_window(bool extend, platform::Point position, Window& window, Cx& cx) {
    if (selection_suppressed(cx.app())) {
        pending_anchor.reset();
        return;
    }
    std::optional<SelectionEndpoint> kept;
    if (extend) {
        kept = pending_anchor ? std::exchange(pending_anchor, std::nullopt) : anchor;
        if (kept && !kept->resolve(participants)) kept.reset();
    }
    SelectionEndpoint hit = endpoint(position, window);
    anchor = kept ? std::move(kept) : std::optional(hit);
    head = hit;
    has_range = hit.over_text || anchor->over_text;
    selecting = true;
    if (hit.inside && hit.participant) {
        (void)hit.participant->update(cx.app(), [&](SelectableTextState& p, SelectableTextState::Cx& pcx) {
            p.focus(window, pcx);
        });
    }
    publish_snapshots(cx.app());
}

bool WindowSelectionState::move_head(platform::Point position, Window& window, App& app) {
    if (!selecting || window.has_active_drag()) return false;
    SelectionEndpoint e = endpoint(position, window);
    has_range = has_range || e.over_text;
    head = std::move(e);
    publish_snapshots(app);
    return true;
}

void WindowSelectionState::update_in_window(platform::Point position, Window& window, Cx& cx) {
    App& app = cx.app();
    if (!move_head(position, window, app)) return;

    auto anchored = anchor_registration();
    if (!anchored) return;
    const TextSelectionRegistration& r = *anchored->registration;
    if (r.self_scrolling) {
        // The anchor's participant scrolls itself; the window does not.
        auto_scroll.stop();
        std::optional<float> step;
        auto visible = r.hitbox.content_mask.intersect(r.bounds);
        if (visible && visible->size.width > 0 && visible->size.height > 0)
            step = input::AutoScroll::compute_delta(*visible, position.y);
        emit_scroll_step(anchored->participant.downgrade(), step, app);
        return;
    }
    const platform::Bounds& area = r.hitbox.content_mask;
    if (area.size.width < 2 || area.size.height < 2) {
        stop_anchor_auto_scroll(app);
        return;
    }
    // A position equal to the remembered pointer is where the last synthetic
    // wheel event went; the step of the real pointer stands.
    if (auto_scroll.is_active() && auto_scroll.pointer == position) return;
    auto_scroll.pointer = platform::Point{std::clamp(position.x, area.left() + 1, area.left() + area.size.width - 1),
                                          std::clamp(position.y, area.top() + 1, area.top() + area.size.height - 1)};
    std::optional<float> step = input::AutoScroll::compute_delta(area, position.y);
    auto_scroll.set(step.has_value(), step.value_or(0), cx, [](WindowSelectionState& s, float delta, Cx& scx) {
        if (!s.auto_scroll.pointer) return false;
        // Dispatched outside this update: the scroll container under the
        // pointer scrolls, and the head follows the content it reveals.
        scx.app().defer([window_id = s.window_id_, at = *s.auto_scroll.pointer, delta](App& a) {
            if (Window* w = window_by_id(a, window_id))
                w->dispatch_scroll_wheel({at, platform::ScrollDelta{{0, -delta}, false}, {}});
        });
        return true;
    });
}

void WindowSelectionState::end(App& app) {
    pending_anchor.reset();
    // Stopped before the ends may go, so the anchor's participant hears the stop.
    stop_anchor_auto_scroll(app);
    if (selecting) {
        selecting = false;
        if (!has_range) {
            anchor.reset();
            head.reset();
        }
    }
    publish_snapshots(app);
}

void WindowSelectionState::stop_anchor_auto_scroll(App& app) {
    auto_scroll.stop();
    if (anchor && anchor->inside && anchor->participant && anchor->participant->is_alive())
        emit_scroll_step(*anchor->participant, std::nullopt, app);
}

// ---- the window listeners

void WindowSelectionState::install_listeners(const platform::WeakEntity<WindowSelectionState>& state, Window& window) {
    using platform::MouseButton;
    window.on_mouse_event<platform::MouseDownEvent>([state](const platform::MouseDownEvent& e, DispatchPhase phase,
                                                            Window& w, App& app) {
        if (e.button != MouseButton::left || !state.is_alive()) return;
        if (phase == DispatchPhase::capture) {
            // Observers of the global hear that the press starts unsuppressed.
            base::GlobalState::init(app);
            app.update_global<base::GlobalState>([](base::GlobalState& g, App&) { g.suppress_selection = false; });
            ClearHandlers handlers;
            (void)state.update(app, [&](WindowSelectionState& s, Cx& cx) {
                if (s.press_prepared) return;
                s.press_prepared = true;
                handlers = s.prepare_for_mouse_down(e.modifiers.shift && e.click_count == 1, cx.app());
            });
            dispatch_clear_handlers(std::move(handlers), app);
            return;
        }
        // A double or triple click belongs to the element under the pointer.
        if (e.click_count != 1) return;
        bool begun = false;
        (void)state.update(app, [&](WindowSelectionState& s, Cx& cx) {
            if (selection_suppressed(app)) {
                s.pending_anchor.reset();
                return;
            }
            if (s.selecting) return;
            s.begin_in_window(e.modifiers.shift, e.position, w, cx);
            begun = true;
        });
        if (begun) resolve_content_keys(state, app);
    });
    window.on_mouse_event<platform::MouseMoveEvent>([state](const platform::MouseMoveEvent& e, DispatchPhase phase,
                                                            Window& w, App& app) {
        if (phase != DispatchPhase::bubble) return;
        bool moved = false;
        (void)state.update(app, [&](WindowSelectionState& s, Cx& cx) {
            moved = s.selecting;
            s.update_in_window(e.position, w, cx);
        });
        if (moved) resolve_content_keys(state, app);
    });
    window.on_mouse_event<platform::MouseUpEvent>([state](const platform::MouseUpEvent& e, DispatchPhase phase,
                                                          Window& w, App& app) {
        if (phase != DispatchPhase::bubble) return;
        bool moved = false;
        (void)state.update(app, [&](WindowSelectionState& s, Cx& cx) {
            s.press_prepared = false;
            // The release ends the range where the pointer is: a busy frame may
            // have merged the last moves away, and the head would lag behind.
            moved = s.move_head(e.position, w, cx.app());
            s.end(cx.app());
        });
        if (moved) resolve_content_keys(state, app);
    });
    window.on_mouse_event<platform::ScrollWheelEvent>([state](const platform::ScrollWheelEvent&, DispatchPhase phase,
                                                              Window& w, App& app) {
        bool moved = false;
        (void)state.update(app, [&](WindowSelectionState& s, Cx& cx) {
            if (!s.selecting) return;
            // A container that scrolls stops the event before the bubble phase
            // gets here: the head is taken again once the frame showing the
            // moved content has been painted.
            if (phase == DispatchPhase::capture) {
                s.layout_changed = true;
                return;
            }
            moved = true;
            s.update_in_window(w.mouse_position(), w, cx);
        });
        if (moved) resolve_content_keys(state, app);
    });
}

}  // namespace selection
