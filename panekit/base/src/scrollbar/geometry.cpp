/*
 * Computes how scrollbars look and where they sit, and maps pointer positions back to scroll
 * offsets, without touching a window. Preset lookups settle colours and sizes for an interaction
 * state, axis_geometry turns sizes and an offset into track and thumb boxes, and
 * track_click_offset and drag_offset go from a pointer on those boxes back to an offset. Offsets
 * run from 0 at the start down to container minus content at the end, so they are negative while
 * scrolled.
 */
#include "base/scrollbar.hpp"

#include <algorithm>
#include <cmath>

namespace scrollbar {

namespace {

template <class P, class T>
std::optional<T> chain(const base::ScrollbarPresets<P>& element, const base::ScrollbarPresets<P>& theme,
                       const P& (*pick)(const base::ScrollbarPresets<P>&), std::optional<T> P::*field) {
    // The element's idle value beats the theme's value for the current state: with an idle width
    // of 10 on the element and a hover width of 12 in the theme, a hovered thumb is 10 wide.
    if (auto v = pick(element).*field) return v;
    if (auto v = element.idle.*field) return v;
    if (auto v = pick(theme).*field) return v;
    return theme.idle.*field;
}

template <class P>
const P& idle(const base::ScrollbarPresets<P>& p) { return p.idle; }
template <class P>
const P& hover(const base::ScrollbarPresets<P>& p) { return p.hover; }
template <class P>
const P& active(const base::ScrollbarPresets<P>& p) { return p.active; }

float along(ScrollbarAxis axis, Point p) { return axis == ScrollbarAxis::Horizontal ? p.x : p.y; }
Point with_along(ScrollbarAxis axis, Point p, float v) {
    if (axis == ScrollbarAxis::Horizontal)
        p.x = v;
    else
        p.y = v;
    return p;
}

}  // namespace

InteractionState interaction_state(const ScrollbarStateInner& st, ScrollbarAxis axis) {
    // Order matters, since the pointer can be over the thumb and the bar at once, and a drag can
    // go on during either: the strongest state wins.
    if (st.dragged_axis == axis) return InteractionState::Active;
    if (st.hovered_on_thumb == axis) return InteractionState::ThumbHover;
    if (st.hovered_axis == axis) return InteractionState::Hover;
    return InteractionState::Idle;
}

ThumbLook resolve_thumb(const base::ScrollbarPresets<base::ScrollbarThumbPreset>& element,
                        const base::ScrollbarPresets<base::ScrollbarThumbPreset>& theme, InteractionState state,
                        base::Hsla foreground) {
    using P = base::ScrollbarThumbPreset;
    const P& (*pick)(const base::ScrollbarPresets<P>&) = idle<P>;
    // Plain Hover, with the pointer on the track but off the thumb, keeps the idle look here;
    // resolve_track_background gives it the hover preset instead.
    if (state == InteractionState::Active) pick = active<P>;
    if (state == InteractionState::ThumbHover) pick = hover<P>;
    bool strong = state == InteractionState::Active || state == InteractionState::ThumbHover;
    ThumbLook look;
    base::Hsla fill = foreground;
    fill.a = strong ? 0.55f : 0.35f;
    look.fill = chain(element, theme, pick, &P::fill).value_or(base::Background(fill));
    look.width = chain(element, theme, pick, &P::width).value_or(strong ? 8.0f : 6.0f);
    look.inset = chain(element, theme, pick, &P::inset).value_or(4.0f);
    look.radius = chain(element, theme, pick, &P::radius).value_or(0.0f);
    look.min_length = chain(element, theme, pick, &P::min_length).value_or(48.0f);
    return look;
}

base::Hsla resolve_track_background(const base::ScrollbarPresets<base::ScrollbarTrackPreset>& element,
                                    const base::ScrollbarPresets<base::ScrollbarTrackPreset>& theme,
                                    InteractionState state) {
    using P = base::ScrollbarTrackPreset;
    const P& (*pick)(const base::ScrollbarPresets<P>&) = idle<P>;
    if (state == InteractionState::Active || state == InteractionState::ThumbHover) pick = active<P>;
    if (state == InteractionState::Hover) pick = hover<P>;
    return chain(element, theme, pick, &P::background).value_or(platform::transparent_black());
}

float resolve_thickness(const base::ScrollbarPresets<base::ScrollbarTrackPreset>& element,
                        const base::ScrollbarPresets<base::ScrollbarTrackPreset>& theme) {
    // Only the idle presets count, so the bar keeps its thickness while it is hovered or dragged.
    if (element.idle.thickness) return *element.idle.thickness;
    return theme.idle.thickness.value_or(16.0f);
}

std::vector<ScrollbarAxis> axes(AxisSetting setting) {
    switch (setting) {
    case AxisSetting::Vertical: return {ScrollbarAxis::Vertical};
    case AxisSetting::Horizontal: return {ScrollbarAxis::Horizontal};
    case AxisSetting::Both: break;
    }
    return {ScrollbarAxis::Horizontal, ScrollbarAxis::Vertical};
}

std::optional<AxisGeometry> axis_geometry(ScrollbarAxis axis, AxisSetting setting, Bounds area, Point offset,
                                          Size content, float t, float i, float n, float d) {
    bool horizontal = axis == ScrollbarAxis::Horizontal;
    float c = horizontal ? area.size.width : area.size.height;
    float o = along(axis, offset);
    float s = horizontal ? content.width : content.height;
    // With both axes enabled the horizontal thumb stops short of the corner, whether or not the
    // vertical bar is drawn.
    float m = (horizontal && setting == AxisSetting::Both) ? t : 0.0f;
    // No bar when the content fits, or when the sizes are not usable numbers:
    // every division below needs s > c and s > 0.
    if (!(c < s) || !(s > 0.0f) || !std::isfinite(s) || !std::isfinite(c) || !std::isfinite(o)) return std::nullopt;
    c = std::max(c, 0.0f);
    if (!(c < s)) return std::nullopt;

    const float x = area.origin.x, y = area.origin.y, w = area.size.width, h = area.size.height;
    AxisGeometry g{axis, {}, {}, {}, s, c, 0, m, t};
    g.track = horizontal ? platform::bounds(x, y + h - t, w, t) : platform::bounds(x + w - t, y, t, h);
    float L = c - m;
    // For c 200, s 1000, n 48, i 4 and no margin, the proportional length 40 is raised to 48. An
    // offset of -400 is half of the 800 that can be scrolled, so a is 76, half of the 152 left
    // over, and v is 124 - 76 - 8 = 40.
    float l = std::max(n, c * c / s);
    float a = -o / (s - c) * (L - l);
    // The min cuts a thumb that an offset past the end would push out of its track, and the max
    // keeps its length from going negative.
    float v = std::max(0.0f, std::min(L, a + l) - a - 2 * i);
    g.visible_length = v;
    const Bounds& tr = g.track;
    if (horizontal) {
        g.thumb_paint = platform::bounds(tr.origin.x + i + a, tr.origin.y + tr.size.height - i - d, v, d);
        // The hit box is as thick as the track, so a thin thumb is easier to grab.
        g.thumb_hit = platform::bounds(tr.origin.x + i + a, tr.origin.y + tr.size.height - i - t, v, t);
    } else {
        g.thumb_paint = platform::bounds(tr.origin.x + tr.size.width - i - d, tr.origin.y + i + a, d, v);
        g.thumb_hit = platform::bounds(tr.origin.x + tr.size.width - i - t, tr.origin.y + i + a, t, v);
    }
    return g;
}

Point track_click_offset(const AxisGeometry& g, Point pointer, Point current) {
    bool horizontal = g.axis == ScrollbarAxis::Horizontal;
    float start = horizontal ? g.track.origin.x : g.track.origin.y;
    float length = horizontal ? g.track.size.width : g.track.size.height;
    float room = length - g.visible_length;
    // A thumb that fills its track leaves nothing to jump to.
    if (!(room > 0.0f)) return current;
    float r = std::min((along(g.axis, pointer) - g.visible_length / 2 - start) / room, 1.0f);
    // The ratio is scaled by the full content and then clamped, so the end comes before r reaches
    // 1: with content 1000 and container 200, an r of 0.8 or more gives -800.
    float next = std::clamp(-g.content * r, g.container - g.content, 0.0f);
    return with_along(g.axis, current, next);
}

Point drag_offset(const AxisGeometry& g, Point pointer, Point drag_position, Point current) {
    bool horizontal = g.axis == ScrollbarAxis::Horizontal;
    float start = horizontal ? g.track.origin.x : g.track.origin.y;
    float length = horizontal ? g.track.size.width - g.end_margin : g.track.size.height;
    float room = length - g.visible_length;
    if (!(room > 0.0f)) return current;
    // Pointer minus grip is where the thumb should start. With start 0, length 200, visible length
    // 40, pointer 95 and grip 15, r is 80 / 160 = 0.5, and 800 scrollable pixels give -400.
    float r = std::clamp((along(g.axis, pointer) - along(g.axis, drag_position) - start) / room, 0.0f, 1.0f);
    float next = std::clamp(-(g.content - g.container) * r, g.container - g.content, 0.0f);
    return with_along(g.axis, current, next);
}

Duration drag_interval(std::uint32_t max_fps) {
    // A rate of 0 would divide by zero; it counts as the slowest rate, 1 per second.
    std::uint32_t fps = std::max<std::uint32_t>(max_fps, 1);
    // Whole milliseconds: 60 gives 16, and rates above 1000 give 0.
    return std::chrono::milliseconds(1000 / fps);
}

bool drag_update_due(Point current, Point next, Instant last_update, Instant now, std::uint32_t max_fps) {
    bool moved = std::fabs(next.x - current.x) > 1.0f || std::fabs(next.y - current.y) > 1.0f;
    return moved && (now - last_update) > drag_interval(max_fps);
}

float corner_radius(float theme_radius_md, float resolved_radius, Bounds paint) {
    if (theme_radius_md == 0.0f) return 0.0f;
    // Capped at half the shorter side: a radius of 10 on a 6 by 40 thumb becomes 3.
    return std::max(0.0f, std::min({resolved_radius, paint.size.width / 2, paint.size.height / 2}));
}

}  // namespace scrollbar
