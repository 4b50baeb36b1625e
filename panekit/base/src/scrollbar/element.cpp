/*
 * Draws up to two scrollbars over a scrolled area and turns mouse input into offsets on the scroll
 * handle. Prepaint settles the area, advances the fade and the thumb width, and stores one frame
 * per overflowing axis; paint then draws those frames and registers handlers that work on copies
 * of their geometry. What must outlast a frame, such as hover, drag and fade, sits in a shared
 * state cell that handlers change before asking for a refresh, and the next prepaint reads it.
 * Paint therefore relies on a prepaint having run first.
 */
#include "base/scrollbar_element.hpp"

#include "platform/window.hpp"

#include <algorithm>

namespace scrollbar {

using platform::App;
using platform::Window;

namespace {

base::Hsla faded(base::Hsla c, float opacity) {
    c.a *= std::clamp(opacity, 0.0f, 1.0f);
    return c;
}

base::Background faded(const base::Background& b, float opacity) { return b.opacity(std::clamp(opacity, 0.0f, 1.0f)); }

// One bar's track and thumb at a step of its fade.
void bar_quads(const Scrollbar::AxisFrame& f, float opacity, float slide, std::vector<platform::Primitive>& out) {
    const AxisGeometry& g = f.geometry;
    // A slide of 1 leaves the bar in place and 0 moves it out by its full thickness, to the right
    // or downwards; with thickness 16, a slide of 0.25 shifts it by 12. Only the painted quads
    // move, not the geometry used for hit tests.
    float shift = g.thickness * (1.0f - std::clamp(slide, 0.0f, 1.0f));
    Point by = g.axis == ScrollbarAxis::Vertical ? Point{shift, 0} : Point{0, shift};
    platform::Quad track;
    track.bounds = g.track.offset(by);
    track.background = platform::Background(faded(f.track_color, opacity));
    out.push_back(std::move(track));
    platform::Quad thumb;
    thumb.bounds = g.thumb_paint.offset(by);
    thumb.background = faded(f.thumb_fill, opacity);
    thumb.corner_radii = platform::Corners<float>::all(f.radius);
    out.push_back(std::move(thumb));
}

}  // namespace

Scrollbar::Scrollbar(std::shared_ptr<ScrollbarHandle> handle, std::source_location at)
    : handle_(std::move(handle)), id_(platform::ElementId::here(at)) {}

platform::LayoutId Scrollbar::request_layout(Window& window, App&) {
    platform::Style s;
    s.position = platform::Position::absolute;
    s.width = platform::percent(100);
    s.height = platform::percent(100);
    s.flex_grow = 1;
    s.flex_shrink = 1;
    return window.request_layout(s, {});
}

void Scrollbar::prepaint(Bounds layout_bounds, Window& window, App& app) {
    // Explicit bounds win over the element's own layout, and the handle's viewport is used when
    // neither was asked for.
    area_ = bounds_ ? *bounds_ : use_layout_bounds_ ? layout_bounds : handle_->viewport_bounds();
    window.push_content_mask(area_);
    area_hitbox_ = window.insert_hitbox(area_);

    // Keyed by path and id so that a bar finds its own cell again; a new cell starts its drag
    // clock at the present.
    state_ = window.element_state_at<Cell>(window.element_path() + "/" + id_.key() + "/scrollbar-state",
                                           [&] {
                                               auto c = std::make_shared<ScrollbarStateInner>();
                                               c->last_update = app.clock().now();
                                               return c;
                                           });
    Instant now = app.clock().now();
    const base::Theme theme = base::Theme::global(app);
    timings_ = Timings::from_theme(theme, show_, app.reduced_motion());

    // Worked on as a copy and written back after the axis loop, which keeps the tweens advanced
    // there.
    ScrollbarStateInner st = *state_;
    Point offset = handle_->offset();
    VisibilityFrame vis = update_visibility(st, timings_, offset, now);
    fading_ = vis.request_frame;
    if (vis.schedule_hide_after) {
        // Only wakes the window when the delay runs out; the next prepaint fades.
        std::weak_ptr<ScrollbarStateInner> weak = state_;
        // The weak pointer lets a pending timer find the cell gone instead of keeping it alive.
        app.spawn_after(*vis.schedule_hide_after, [weak](App& a) {
               if (auto cell = weak.lock()) {
                   hide_task_fired(*cell);
                   a.refresh_windows();
               }
           }).detach();
    }

    Size content = scroll_size_ ? *scroll_size_ : handle_->content_size();
    float thickness = resolve_thickness(track_, theme.scrollbar_track);
    axes_.clear();
    for (ScrollbarAxis axis : axes(axis_)) {
        InteractionState interaction = interaction_state(st, axis);
        ThumbLook look = resolve_thumb(thumb_, theme.scrollbar_thumb, interaction, theme.tokens.colors.foreground);
        // Only axes that overflow get a bar; the thickness tween runs for those.
        auto probe = axis_geometry(axis, axis_, area_, offset, content, thickness, look.inset, look.min_length, look.width);
        if (!probe) continue;
        ThumbWidthTween& tween = axis == ScrollbarAxis::Vertical ? st.vertical_thumb_width : st.horizontal_thumb_width;
        ThumbWidthStep w = advance_thumb_width(tween, look.width, timings_.thumb_transition, now);
        if (w.animating) window.request_animation_frame();
        // Same inputs as the probe except the drawn width, which plays no part in the overflow
        // test, so this result holds a value too.
        auto g = axis_geometry(axis, axis_, area_, offset, content, thickness, look.inset, look.min_length, w.drawn);
        AxisFrame f;
        f.geometry = *g;
        f.thumb_fill = look.fill;
        f.track_color = resolve_track_background(track_, theme.scrollbar_track, interaction);
        f.radius = corner_radius(theme.tokens.radius.md, look.radius, g->thumb_paint);
        f.opacity = vis.sample.opacity;
        f.slide = vis.sample.slide;
        f.target_visible = vis.target_visible;
        f.hitbox = window.insert_hitbox(g->track);
        axes_.push_back(f);
    }
    *state_ = st;
    window.pop_content_mask();
}

void Scrollbar::paint(Bounds, Window& window, App&) {
    window.push_content_mask(area_);
    // The handlers and the live step run after paint returns, so they hold copies and the shared
    // cell rather than this element.
    auto cell = state_;
    auto handle = handle_;
    Bounds area = area_;
    Timings timings = timings_;
    std::uint32_t fps = max_fps_;
    for (const AxisFrame& f : axes_) {
        const AxisGeometry& g = f.geometry;
        window.set_cursor_style(platform::CursorStyle::arrow, f.hitbox);
        window.paint_scene().push_layer(area);
        std::vector<platform::Primitive> quads;
        bar_quads(f, f.opacity, f.slide, quads);
        if (fading_) {
            // The steps of a fade change only the bar's own pixels: they are
            // painted on their own, from the fade as it stands at each frame.
            auto step = [cell, f](Window&, App& a, std::vector<platform::Primitive>& out) {
                // Sampled from the cell, not from the copied frame, whose opacity and slide stay
                // at their prepaint values.
                const VisibilityAnimation::Sample s = cell->visibility.sample(a.clock().now());
                bar_quads(f, s.opacity, s.slide, out);
                return s.animating;
            };
            window.paint_live(std::move(quads), std::move(step), {}, true);
        } else {
            for (auto& q : quads) window.paint_scene().insert(std::move(q));
        }
        window.paint_scene().pop_layer();

        ScrollbarAxis axis = g.axis;
        // A bar whose fade-in has just begun still has opacity 0, but its visible target already
        // lets it take clicks.
        bool shown = f.opacity > 0 || f.target_visible;
        bool on_hover = timings.show == base::ScrollbarShow::Hover;

        // This handler does not scroll. It notices in the bubble phase that the offset differs
        // from the last one seen, and renews the time that holds off hiding.
        window.on_mouse_event<platform::ScrollWheelEvent>(
            [cell, handle, area](const platform::ScrollWheelEvent& e, platform::DispatchPhase ph, Window& w, App& a) {
                if (ph != platform::DispatchPhase::bubble || !area.contains(e.position)) return;
                if (handle->offset() != cell->last_scroll_offset) {
                    cell->last_scroll_time = a.clock().now();
                    cell->last_scroll_offset = handle->offset();
                    w.refresh();
                }
            });
        if (shown)
            window.on_mouse_event<platform::MouseDownEvent>(
                [cell, handle, g](const platform::MouseDownEvent& e, platform::DispatchPhase ph, Window& w, App&) {
                    if (ph != platform::DispatchPhase::bubble || e.button != platform::MouseButton::left ||
                        !g.track.contains(e.position))
                        return;
                    w.stop_propagation();
                    // A press on the thumb stores the distance from the thumb's start to the
                    // pointer, which drag_offset later subtracts: a press at 95 on a thumb that
                    // starts at 80 stores 15. A press elsewhere on the track moves the offset at
                    // once and starts no drag.
                    if (g.thumb_hit.contains(e.position)) {
                        handle->start_drag();
                        if (g.axis == ScrollbarAxis::Vertical) cell->drag_position.y = e.position.y - g.thumb_hit.top();
                        else cell->drag_position.x = e.position.x - g.thumb_hit.left();
                        cell->dragged_axis = g.axis;
                    } else {
                        handle->set_offset(track_click_offset(g, e.position, handle->offset()));
                    }
                    w.refresh();
                });
        window.on_mouse_event<platform::MouseMoveEvent>([cell, handle, g, shown, on_hover, fps, axis](
                                                            const platform::MouseMoveEvent& e,
                                                            platform::DispatchPhase ph, Window& w, App& a) {
            Instant now = a.clock().now();
            if (ph == platform::DispatchPhase::capture) {
                // A drag acts first and keeps every other element from the moves.
                if (cell->dragged_axis != axis || e.pressed_button != platform::MouseButton::left) return;
                // Stopped even when the update below is skipped as too small or too soon, so
                // bubble handlers do not react to part of a drag.
                w.stop_propagation();
                Point next = drag_offset(g, e.position, cell->drag_position, handle->offset());
                if (drag_update_due(handle->offset(), next, cell->last_update, now, fps)) {
                    handle->set_offset(next);
                    cell->last_update = now;
                    w.refresh();
                }
                return;
            }
            // In Hover mode the pointer can find a bar that is still invisible; in the other modes
            // the bar must be shown first.
            bool over_bar = g.track.contains(e.position) && (on_hover || shown);
            if (over_bar) {
                bool changed = cell->hovered_axis != axis;
                cell->hovered_axis = axis;
                // Moving within the bar keeps renewing the time, but only entering it needs a
                // repaint.
                cell->last_scroll_time = now;
                if (changed) w.refresh();
            } else if (cell->hovered_axis == axis) {
                cell->hovered_axis.reset();
                w.refresh();
            }
            // Sampled now because the fade may have moved on since prepaint; with_hovered_on_thumb
            // renews the scroll time only for a drag or an opacity above 0.
            float opacity = cell->visibility.sample(now).opacity;
            if ((on_hover || shown) && g.thumb_hit.contains(e.position)) {
                if (cell->hovered_on_thumb != axis) {
                    *cell = cell->with_hovered_on_thumb(axis, now, opacity);
                    w.refresh();
                }
            } else if (cell->hovered_on_thumb == axis) {
                *cell = cell->with_hovered_on_thumb(std::nullopt, now, opacity);
                w.refresh();
            }
        });
        window.on_mouse_event<platform::MouseUpEvent>(
            [cell, handle, axis](const platform::MouseUpEvent&, platform::DispatchPhase ph, Window& w, App& a) {
                // There is no position test, so releasing the button away from the bar still ends
                // the drag; the axis test keeps the other bar's handler out of it.
                if (ph != platform::DispatchPhase::bubble || cell->dragged_axis != axis) return;
                handle->end_drag();
                cell->dragged_axis.reset();
                // The hide delay counts from the release.
                cell->last_scroll_time = a.clock().now();
                w.refresh();
            });
    }
    window.pop_content_mask();
}

}  // namespace scrollbar
