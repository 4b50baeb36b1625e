/*
 * Checks scrollbar maths and visibility timing without opening a window. Geometry tests pass
 * areas, content sizes and offsets to axis_geometry and hand its result on to the drag and
 * track-click functions, which turn pointer positions back into scroll offsets. Look tests resolve
 * widths, fills and thickness from element and theme presets. Visibility tests keep one
 * ScrollbarStateInner across successive update_visibility calls, so each call depends on the state
 * left by the one before and its times must run forward. Scroll offsets are zero or negative: the
 * further the content is scrolled, the lower the value.
 */
#include "base/scrollbar.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace scrollbar_test {

using namespace scrollbar;
using namespace std::chrono_literals;
using platform::bounds;

namespace {

// Turns a plain millisecond count into a time point, so that fades and delays can be stepped
// through by hand instead of waiting on a real clock.
Instant at(std::chrono::milliseconds ms) { return Instant(std::chrono::duration_cast<Instant::duration>(ms)); }

// Builds a vertical bar in a 300 px wide area with thickness 16, inset 4, minimum length 48 and
// thumb width 6. Callers pass content longer than the container, because only then is there a
// geometry to dereference.
AxisGeometry vertical(float container, float content, float offset) {
    auto g = axis_geometry(ScrollbarAxis::Vertical, AxisSetting::Vertical, bounds(0, 0, 300, container), {0, offset},
                           {300, content}, 16, 4, 48, 6);
    EXPECT_TRUE(g.has_value());
    return *g;
}

// Looks at all four numbers, since a NaN or infinity in the origin would spoil painting as much as
// one in the size.
bool finite(const Bounds& b) {
    return std::isfinite(b.origin.x) && std::isfinite(b.origin.y) && std::isfinite(b.size.width) &&
           std::isfinite(b.size.height);
}

// The fades of the component theme.
Timings scrolling_timings() {
    // Only the two fades are set here. Everything else keeps the defaults of Timings, among them
    // the 2000 ms hide delay that the scrolling test expects.
    Timings t;
    t.fade_in = 300ms;
    t.fade_out = 500ms;
    return t;
}

}  // namespace

TEST(ScrollbarGeometry, ThumbFromOffsetAndSizes) {
    // The content is four times the container, so the thumb slot is 400 × 400 / 1600 = 100 px, or
    // 92 px once the inset of 4 is taken off both ends. Offset −600 is half of the 1200 px scroll
    // range, so the slot starts halfway along its 300 px of travel, at 150, and the painted thumb
    // at 154.
    AxisGeometry g = vertical(400, 1600, -600);
    EXPECT_FLOAT_EQ(g.track.origin.x, 284);
    EXPECT_FLOAT_EQ(g.visible_length, 92);
    EXPECT_FLOAT_EQ(g.thumb_paint.origin.y, 154);
    EXPECT_FLOAT_EQ(g.thumb_paint.size.height, 92);
    EXPECT_FLOAT_EQ(g.thumb_paint.size.width, 6);
    EXPECT_FLOAT_EQ(g.thumb_paint.origin.x + 6, 300 - 4);

    // The minimum length holds over long content, and the end stays inset.
    AxisGeometry end = vertical(100, 10000, -9900);
    // The proportional length would be 100 × 100 / 10000 = 1 px, so the minimum of 48 applies.
    // That minimum includes the insets, which leaves 48 − 8 = 40 px visible.
    EXPECT_FLOAT_EQ(end.visible_length, 40);
    EXPECT_FLOAT_EQ(end.thumb_paint.origin.y + end.thumb_paint.size.height, 96);

    // One pixel of overflow is a bar; none is no bar.
    EXPECT_TRUE(axis_geometry(ScrollbarAxis::Vertical, AxisSetting::Vertical, bounds(0, 0, 10, 100), {}, {10, 101}, 16,
                              4, 48, 6));
    EXPECT_FALSE(axis_geometry(ScrollbarAxis::Vertical, AxisSetting::Vertical, bounds(0, 0, 10, 100), {}, {10, 100},
                               16, 4, 48, 6));
}

TEST(ScrollbarGeometry, HorizontalBarLeavesTheCornerWithBothAxes) {
    auto g = axis_geometry(ScrollbarAxis::Horizontal, AxisSetting::Both, bounds(0, 0, 400, 300), {-1200, 0},
                           {1600, 300}, 16, 4, 48, 6);
    ASSERT_TRUE(g);
    EXPECT_FLOAT_EQ(g->track.size.width, 400);  // the track spans the full width
    // With both axes on, the horizontal bar gives up one thickness at its end, so that its thumb
    // does not run under the vertical bar.
    EXPECT_FLOAT_EQ(g->end_margin, 16);
    // At the end the thumb stops one thickness plus the inset short of the right edge.
    EXPECT_FLOAT_EQ(g->thumb_paint.origin.x + g->thumb_paint.size.width, 400 - 16 - 4);
    EXPECT_EQ(axes(AxisSetting::Both), (std::vector<ScrollbarAxis>{ScrollbarAxis::Horizontal, ScrollbarAxis::Vertical}));
}

// Sizes of zero, below zero, infinite or NaN can reach divisions by the content length or the
// thumb travel. Whatever geometry comes back must hold finite numbers, and so must each offset
// worked out from it.
TEST(ScrollbarGeometry, DegenerateSizesNeverProduceInfinities) {
    struct Case {
        Bounds area;
        Size content;
        Point offset;
    } cases[] = {
        {bounds(0, 0, 0, 0), {0, 50}, {0, -10}},      // zero-length track
        {bounds(0, 0, 10, 0), {10, 1e-30f}, {0, 0}},  // tiny content
        {bounds(0, 0, 10, -5), {10, 0}, {0, 0}},      // negative area, empty content
        {bounds(0, 0, 10, 30), {10, 31}, {0, -1}},    // thumb longer than its track
        {bounds(0, 0, 10, 30), {10, INFINITY}, {0, 0}},
        {bounds(0, 0, 10, 30), {10, 60}, {0, NAN}},
    };
    for (const Case& c : cases) {
        auto g = axis_geometry(ScrollbarAxis::Vertical, AxisSetting::Both, c.area, c.offset, c.content, 16, 4, 48, 6);
        // Having no bar is an accepted answer for these inputs; only a returned geometry has to
        // meet the checks below.
        if (!g) continue;
        EXPECT_TRUE(finite(g->thumb_paint) && finite(g->thumb_hit));
        EXPECT_GE(g->visible_length, 0.0f);
        // The three points lie at the start of the track, near the end of the 30 px tracks and far
        // beyond them.
        for (Point p : {Point{5, 0}, Point{5, 25}, Point{5, 1000}}) {
            Point click = track_click_offset(*g, p, c.offset);
            Point drag = drag_offset(*g, p, {0, 2}, c.offset);
            EXPECT_TRUE(std::isfinite(click.y) && std::isfinite(drag.y));
        }
    }
    // The zero-length track still gets a bar whose clicks and drags keep the offset.
    auto g = axis_geometry(ScrollbarAxis::Vertical, AxisSetting::Vertical, bounds(0, 0, 0, 0), {0, -10}, {0, 50}, 16, 4,
                           48, 6);
    ASSERT_TRUE(g);
    // With no track length there is nothing to map a pointer position onto, so the current offset
    // of −10 comes back unchanged instead of jumping to either end.
    EXPECT_EQ(track_click_offset(*g, {0, 5}, {0, -10}), (Point{0, -10}));
    EXPECT_EQ(drag_offset(*g, {0, 5}, {}, {0, -10}), (Point{0, -10}));
}

TEST(ScrollbarGeometry, DragAndTrackClick) {
    AxisGeometry g = vertical(400, 1600, -600);
    // The pointer at 164 holds the thumb 10 px below its top, which puts the top at 154. That is
    // where offset −600 paints it, so grabbing the thumb without moving it does not scroll.
    EXPECT_FLOAT_EQ(drag_offset(g, {290, 164}, {0, 10}, {0, -600}).y, -600);
    // Pointers beyond either end of the track are clamped to the scroll range, from 0 down to 400
    // − 1600 = −1200.
    EXPECT_FLOAT_EQ(drag_offset(g, {290, -500}, {0, 10}, {0, -600}).y, 0);
    EXPECT_FLOAT_EQ(drag_offset(g, {290, 5000}, {0, 10}, {0, -600}).y, -1200);
    // Half the thumb, 46 px, is taken from the press so that the thumb centres on it: (100 − 46) /
    // (400 − 92) × 1600 = 280.52.
    EXPECT_NEAR(track_click_offset(g, {290, 100}, {7, 0}).y, -280.52f, 0.01f);
    EXPECT_FLOAT_EQ(track_click_offset(g, {290, 100}, {7, 0}).x, 7);  // the other coordinate stays
    // The same sum gives about 1319 for a press at 300, which is past the end of the range and is
    // clamped to 1200.
    EXPECT_FLOAT_EQ(track_click_offset(g, {290, 300}, {0, 0}).y, -1200);
}

TEST(ScrollbarGeometry, DragThrottleGuardsTheRate) {
    // 1000 / 120 is 8.33, cut down to whole milliseconds. A rate of 0 counts as 1 per second,
    // which avoids dividing by zero.
    EXPECT_EQ(drag_interval(120), 8ms);
    EXPECT_EQ(drag_interval(0), 1000ms);
    EXPECT_FALSE(drag_update_due({0, 0}, {0, -1}, at(0ms), at(100ms), 120));  // 1 pixel is not enough
    // The interval must be exceeded, not just reached: after exactly 8 ms the update is still held
    // back, after 9 ms it goes through.
    EXPECT_FALSE(drag_update_due({0, 0}, {0, -5}, at(0ms), at(8ms), 120));
    EXPECT_TRUE(drag_update_due({0, 0}, {0, -5}, at(0ms), at(9ms), 120));
    // At rate 0 the interval is 1000 ms, so half a second is too soon even though the pointer
    // moved far enough.
    EXPECT_FALSE(drag_update_due({0, 0}, {0, -5}, at(0ms), at(500ms), 0));
}

// Each field is looked up on its own, in this order: the element's preset for the state, the
// element's idle preset, the theme's preset for the state, the theme's idle preset, then the
// built-in value.
TEST(ScrollbarLook, PresetChainAndBuiltIns) {
    base::ScrollbarPresets<base::ScrollbarThumbPreset> element, theme;
    base::Hsla fg{0, 0, 0.1f, 1};
    ThumbLook idle = resolve_thumb(element, theme, InteractionState::Idle, fg);
    EXPECT_EQ(idle.width, 6);
    EXPECT_EQ(idle.min_length, 48);
    EXPECT_FLOAT_EQ(idle.fill.solid()->a, 0.35f);
    ThumbLook drag = resolve_thumb(element, theme, InteractionState::Active, fg);
    EXPECT_EQ(drag.width, 8);
    EXPECT_FLOAT_EQ(drag.fill.solid()->a, 0.55f);

    theme.idle.width = 10;
    theme.active.width = 12;
    element.idle.inset = 1;
    EXPECT_EQ(resolve_thumb(element, theme, InteractionState::Active, fg).width, 12);
    element.idle.width = 3;  // element idle beats the theme's state preset
    EXPECT_EQ(resolve_thumb(element, theme, InteractionState::Active, fg).width, 3);
    element.active.width = 9;
    EXPECT_EQ(resolve_thumb(element, theme, InteractionState::Active, fg).width, 9);
    // The element has no hover preset, so the inset falls back to the one in its idle preset.
    EXPECT_EQ(resolve_thumb(element, theme, InteractionState::Hover, fg).inset, 1);

    base::ScrollbarPresets<base::ScrollbarTrackPreset> te, tt;
    // The track thickness takes no interaction state. If it followed hover, the space kept for the
    // bar would change under the pointer.
    EXPECT_EQ(resolve_thickness(te, tt), 16);
    tt.idle.thickness = 10;
    tt.hover.thickness = 30;  // never read
    EXPECT_EQ(resolve_thickness(te, tt), 10);
    EXPECT_TRUE(resolve_track_background(te, tt, InteractionState::Idle).is_transparent());
    // A zero first argument gives square corners whatever the second one says. In the next check
    // the radius is limited to half of the 6 px side, which is 3.
    EXPECT_EQ(corner_radius(0, 5, bounds(0, 0, 6, 90)), 0);
    EXPECT_EQ(corner_radius(6, 5, bounds(0, 0, 6, 90)), 3);
}

TEST(ScrollbarVisibility, ScrollingShowsFadesInStaysThenFadesOut) {
    ScrollbarStateInner st;
    Timings t = scrolling_timings();
    // The first call sees the same offset as the fresh state, so it does not count as scrolling
    // and the bar stays hidden.
    VisibilityFrame f = update_visibility(st, t, {0, 0}, at(0ms));
    EXPECT_FALSE(f.target_visible);
    EXPECT_FALSE(f.request_frame);

    f = update_visibility(st, t, {0, -50}, at(1000ms));  // scrolled
    EXPECT_TRUE(f.target_visible);
    EXPECT_TRUE(f.request_frame);
    ASSERT_TRUE(f.schedule_hide_after);
    EXPECT_EQ(*f.schedule_hide_after, 2000ms);
    // 150 ms is half of the 300 ms fade-in, and opacity rises linearly, which gives 0.5.
    f = update_visibility(st, t, {0, -50}, at(1150ms));
    EXPECT_NEAR(f.sample.opacity, 0.5f, 1e-4);
    EXPECT_FALSE(f.schedule_hide_after);  // one hide task at a time
    f = update_visibility(st, t, {0, -50}, at(1300ms));
    EXPECT_FLOAT_EQ(f.sample.opacity, 1.0f);
    EXPECT_FALSE(f.request_frame);

    // The hide task reports back before the next update, as it would when its timer ends. The last
    // scroll was at 1000 ms, so the 2000 ms delay is over at 3000 ms and the fade-out starts
    // there.
    hide_task_fired(st);
    f = update_visibility(st, t, {0, -50}, at(3000ms));  // the delay ran out
    EXPECT_FALSE(f.target_visible);
    EXPECT_TRUE(f.request_frame);
    f = update_visibility(st, t, {0, -50}, at(3250ms));
    EXPECT_NEAR(f.sample.opacity, 1.0f - 0.125f, 1e-4);  // fading out eases in (p³)
    f = update_visibility(st, t, {0, -50}, at(3500ms));
    EXPECT_EQ(f.sample.opacity, 0.0f);
    EXPECT_FALSE(f.request_frame);
}

// A hide that begins during the fade-in has to start from the values reached so far, or the bar
// would jump.
TEST(ScrollbarVisibility, ReversingAFadeTakesTheRemainingShare) {
    ScrollbarStateInner st;
    Timings t = scrolling_timings();
    t.hide_delay = 100ms;
    t.slide = true;
    update_visibility(st, t, {0, -1}, at(0ms));
    // At 100 ms of the 300 ms fade-in: opacity 1/3, slide 1 − (2/3)³; now hiding.
    VisibilityFrame f = update_visibility(st, t, {0, -1}, at(100ms));
    EXPECT_FALSE(f.target_visible);
    float slide = 1.0f - 8.0f / 27.0f;
    EXPECT_NEAR(st.visibility.opacity.from, 1.0f / 3.0f, 1e-4);
    EXPECT_NEAR(st.visibility.slide.from, slide, 1e-4);
    double ms = std::chrono::duration<double, std::milli>(st.visibility.opacity.duration).count();
    // The slide has covered 19/27 of its way, so the new fade lasts 500 × 19/27 ≈ 352 ms. Opacity
    // uses this share too, although it has only reached 1/3 itself.
    EXPECT_NEAR(ms, 500.0 * slide, 0.01);
}

TEST(ScrollbarVisibility, HoverKeepsButDoesNotWakeAHiddenBar) {
    ScrollbarStateInner st;
    Timings t = scrolling_timings();
    st.hovered_axis = ScrollbarAxis::Vertical;
    EXPECT_FALSE(update_visibility(st, t, {}, at(0ms)).target_visible);
    // On-hover mode shows it without scrolling.
    t.show = base::ScrollbarShow::Hover;
    EXPECT_TRUE(update_visibility(st, t, {}, at(10ms)).target_visible);
    // A thumb under a hidden bar does not keep it up.
    ScrollbarStateInner hidden;
    // Hovering the thumb restarts the hide delay by recording a scroll time, but only if the bar
    // can be seen or its axis is being dragged.
    EXPECT_FALSE(hidden.with_hovered_on_thumb(ScrollbarAxis::Vertical, at(5ms), 0.0f).last_scroll_time);
    EXPECT_TRUE(hidden.with_hovered_on_thumb(ScrollbarAxis::Vertical, at(5ms), 0.5f).last_scroll_time);
    hidden.dragged_axis = ScrollbarAxis::Vertical;
    EXPECT_TRUE(hidden.with_hovered_on_thumb(ScrollbarAxis::Vertical, at(5ms), 0.0f).last_scroll_time);
}

TEST(ScrollbarVisibility, AlwaysAndReducedMotionSkipFades) {
    base::Theme theme;
    theme.scrollbar_fade_in = 300ms;
    theme.scrollbar_fade_out = 500ms;
    theme.scrollbar_thumb_transition = 300ms;
    Timings always = Timings::from_theme(theme, base::ScrollbarShow::Always, false);
    ScrollbarStateInner st;
    VisibilityFrame f = update_visibility(st, always, {}, at(0ms));
    EXPECT_TRUE(f.target_visible);
    // Full opacity on the very first update, with no further frame requested, shows that no fade
    // was started.
    EXPECT_EQ(f.sample.opacity, 1.0f);
    EXPECT_FALSE(f.request_frame);

    Timings reduced = Timings::from_theme(theme, std::nullopt, true);
    // Reduced motion drops the animations but keeps the delay, so the bar stays up for as long as
    // it would otherwise.
    EXPECT_EQ(reduced.hide_delay, 2000ms);
    ScrollbarStateInner r;
    f = update_visibility(r, reduced, {0, -3}, at(0ms));
    EXPECT_EQ(f.sample.opacity, 1.0f);
    // The first call has no earlier width to ease from and adopts 6 at once. With no transition
    // time the later change to 8 is immediate as well.
    ThumbWidthTween w;
    EXPECT_EQ(advance_thumb_width(w, 6, reduced.thumb_transition, at(0ms)).drawn, 6);
    EXPECT_EQ(advance_thumb_width(w, 8, reduced.thumb_transition, at(1ms)).drawn, 8);
    // With a transition the thickness eases towards the new width.
    ThumbWidthStep s = advance_thumb_width(w, 6, 300ms, at(2ms));
    EXPECT_EQ(s.drawn, 8);
    EXPECT_TRUE(s.animating);
    // 150 of 300 ms have passed since the change at 2 ms. Easing out gives 1 − 0.5³ = 0.875 of the
    // way from 8 to 6, which is 6.25.
    EXPECT_NEAR(advance_thumb_width(w, 6, 300ms, at(152ms)).drawn, 8 - 2 * 0.875f, 1e-4);
}

TEST(ScrollbarVisibility, DragKeepsTheBarAndNoHideIsScheduled) {
    ScrollbarStateInner st;
    Timings t = scrolling_timings();
    st.dragged_axis = ScrollbarAxis::Vertical;
    VisibilityFrame f = update_visibility(st, t, {0, -10}, at(0ms));
    EXPECT_TRUE(f.target_visible);
    EXPECT_FALSE(f.schedule_hide_after);
    // A minute is far longer than the hide delay, so only the drag can be holding the bar up.
    f = update_visibility(st, t, {0, -10}, at(60000ms));
    EXPECT_TRUE(f.target_visible);
}

}  // namespace scrollbar_test
