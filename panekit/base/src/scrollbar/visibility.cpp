/*
 * Decides when a scrollbar is visible and how far its fade, slide and thumb width have come at a
 * given time. Callers pass in the time, and the state keeps start points and targets, so values
 * are computed on demand rather than stepped. update_visibility notes scrolling, picks a target,
 * restarts the animation when the target changes, and tells the caller whether to keep animating
 * or to wake up later for hiding.
 */
#include "base/scrollbar.hpp"

#include <algorithm>
#include <cmath>

namespace scrollbar {

namespace {

// Both curves run from 0 to 1, but halfway cube is at 0.125 and ease_out at 0.875: hiding starts
// slowly, while sliding in starts fast.
float cube(float p) { return p * p * p; }
float ease_out(float p) { return 1.0f - cube(1.0f - p); }
float linear(float p) { return p; }

Duration since(Instant now, Instant then) {
    // A start later than now counts as no time passed.
    return std::max(Duration(0), std::chrono::duration_cast<Duration>(now - then));
}

}  // namespace

float ScrollbarTween::progress(Instant now) const {
    // Nothing to animate counts as finished, which also avoids a division by zero.
    if (from == to || duration.count() <= 0) return 1.0f;
    double p = static_cast<double>(since(now, start).count()) / static_cast<double>(duration.count());
    return static_cast<float>(std::clamp(p, 0.0, 1.0));
}

VisibilityAnimation::Sample VisibilityAnimation::sample(Instant now) const {
    // Both are compared because a fade-in without a slide has its slide going from 1 to 1.
    bool hiding = opacity.from >= opacity.to && slide.from >= slide.to;
    float o = hiding ? opacity.value(now, cube) : opacity.value(now, linear);
    float s = hiding ? slide.value(now, cube) : slide.value(now, ease_out);
    return {o, s, opacity.animates(now) || slide.animates(now)};
}

ScrollbarStateInner ScrollbarStateInner::with_hovered_on_thumb(std::optional<ScrollbarAxis> axis, Instant now,
                                                               float sampled_opacity) const {
    ScrollbarStateInner copy = *this;
    copy.hovered_on_thumb = axis;
    // Reaching the thumb of a fully hidden bar does not renew the time, so it cannot bring the bar
    // back that way.
    if (axis && (dragged_axis || sampled_opacity > 0.0f)) copy.last_scroll_time = now;
    return copy;
}

Timings Timings::from_theme(const base::Theme& theme, std::optional<base::ScrollbarShow> show, bool reduced_motion) {
    Timings t;
    t.show = show.value_or(theme.scrollbar_show);
    t.hide_delay = theme.scrollbar_hide_delay;
    t.fade_in = theme.scrollbar_fade_in;
    t.fade_out = theme.scrollbar_fade_out;
    t.thumb_transition = theme.scrollbar_thumb_transition;
    t.slide = theme.scrollbar_slide;
    t.slide_on_thumb_hover = theme.scrollbar_slide_on_thumb_hover;
    if (t.show == base::ScrollbarShow::Always) t.fade_in = t.fade_out = Duration(0);
    if (reduced_motion) t.fade_in = t.fade_out = t.thumb_transition = Duration(0);
    return t;
}

VisibilityFrame update_visibility(ScrollbarStateInner& st, const Timings& timings, Point offset, Instant now) {
    using base::ScrollbarShow;
    if (offset != st.last_scroll_offset) {
        st.last_scroll_time = now;
        st.last_scroll_offset = offset;
    }
    bool hovered = st.hovered_axis.has_value() || st.hovered_on_thumb.has_value();
    // Sampled before any restart, so a reversed fade goes on from what is on screen.
    VisibilityAnimation::Sample sample = st.visibility.sample(now);
    bool recent = st.last_scroll_time && since(now, *st.last_scroll_time) < timings.hide_delay;
    // In Scrolling mode hovering keeps a visible bar but does not bring back a hidden one.
    bool target = (hovered && timings.show == ScrollbarShow::Hover) ||
                  (hovered && timings.show == ScrollbarShow::Scrolling && sample.opacity > 0.0f) ||
                  timings.show == ScrollbarShow::Always || st.dragged_axis.has_value() || recent;
    bool flag = (st.hovered_on_thumb && timings.show == ScrollbarShow::Hover) ? timings.slide_on_thumb_hover
                                                                             : timings.slide;
    float tv = target ? 1.0f : 0.0f;
    VisibilityAnimation& vis = st.visibility;
    if (vis.opacity.to != tv || vis.slide.to != tv || vis.slides != flag) {
        float slide_start = (target && !flag) ? 1.0f : sample.slide;
        Duration full = target ? timings.fade_in : timings.fade_out;
        if (full.count() <= 0) {
            vis.opacity = {now, Duration(0), tv, tv};
            vis.slide = {now, Duration(0), tv, tv};
        } else {
            // A partial fade takes its share of the full time.
            float share = std::max(std::fabs(tv - sample.opacity), std::fabs(tv - slide_start));
            // Reversing a fade-in a quarter of the way through, at opacity 0.25 and slide 0.58,
            // takes about 116 ms of a 200 ms fade-out.
            auto scaled = Duration(static_cast<Duration::rep>(static_cast<double>(full.count()) * share));
            vis.opacity = {now, scaled, sample.opacity, tv};
            vis.slide = {now, scaled, slide_start, tv};
        }
        vis.slides = flag;
    }
    VisibilityFrame frame;
    frame.target_visible = target;
    frame.sample = vis.sample(now);
    frame.request_frame = frame.sample.animating;
    if (!st.dragged_axis && !hovered && st.last_scroll_time && !st.hide_scheduled) {
        Duration elapsed = since(now, *st.last_scroll_time);
        if (elapsed < timings.hide_delay) {
            // Holds off further timers while the flag is set; with a delay of 1000 ms and a scroll
            // 300 ms ago, this one asks for 700.
            st.hide_scheduled = true;
            frame.schedule_hide_after = timings.hide_delay - elapsed;
        }
    }
    return frame;
}

ThumbWidthStep advance_thumb_width(ThumbWidthTween& t, float width, Duration transition, Instant now) {
    if (!t.started || transition.count() <= 0) {
        t.tween = {now, Duration(0), width, width};
        t.started = true;
    } else if (t.tween.to != width) {
        // A width change in mid-tween starts from the drawn width, so the thumb does not jump.
        float current = t.tween.value(now, ease_out);
        t.tween = {now, transition, current, width};
    }
    return {t.tween.value(now, ease_out), t.tween.animates(now)};
}

}  // namespace scrollbar
