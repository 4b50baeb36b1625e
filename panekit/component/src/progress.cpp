/*
 * Draws a circular progress ring and a spinning icon. ProgressCircle animates its value, or
 * derives both ends of the arc from a repeating clock while loading, and passes them as
 * percentages to a canvas callback. At paint time paint_ring sizes the ring from its box through
 * RingGeometry and paints a faint full track with the coloured part over it. Arc::path turns
 * angles and radii into one closed outline of cubic curves. Spinner uses the same kind of clock to
 * rotate its icon.
 */
#include "component/progress.hpp"

#include "component/theme/theme.hpp"
#include "base/button_elements.hpp"
#include "base/motion_element.hpp"
#include "platform/canvas.hpp"
#include "platform/div.hpp"
#include "platform/window.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace component {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTiny = 1e-12f;

platform::Point on_circle(platform::Point c, float r, float a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

// Appends an arc from angle a0 to a1 (either direction) as cubic Bézier
// segments of at most a quarter turn each; the path is at the arc's start.
void append_arc(std::vector<platform::PathCommand>& out, platform::Point c, float r, float a0, float a1) {
    const float sweep = a1 - a0;
    // The small subtraction stops float rounding from adding a segment: a full circle that divides
    // to 4.0000005 still gives 4. A zero sweep gives 1, which avoids dividing by zero below.
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-6f)));
    const float step = sweep / static_cast<float>(n);
    // Distance of the control points from the ends, as a fraction of the radius: about 0.5523 for
    // a quarter turn. It takes the sign of step, so arcs running backwards bend the right way.
    const float k = 4.0f / 3.0f * std::tan(step / 4);
    for (int i = 0; i < n; ++i) {
        const float s = a0 + step * static_cast<float>(i), e = s + step;
        platform::Point p0 = on_circle(c, r, s), p1 = on_circle(c, r, e);
        platform::Point c1{p0.x - k * r * std::sin(s), p0.y + k * r * std::cos(s)};
        platform::Point c2{p1.x + k * r * std::sin(e), p1.y - k * r * std::cos(e)};
        out.push_back({platform::PathCommand::Kind::curve_to, p1, c1, c2});
    }
}

// The ring's side in pixels. With a rem of 16 the named sizes give 8, 12, 16 and 20; a custom size
// of 40 pixels gives 30.
float side_for(ComponentSize s, float rem) {
    switch (s.kind) {
        case ComponentSize::Kind::Custom: return 0.75f * s.pixels;
        case ComponentSize::Kind::XSmall: return 0.5f * rem;
        case ComponentSize::Kind::Small: return 0.75f * rem;
        case ComponentSize::Kind::Medium: return rem;
        case ComponentSize::Kind::Large: return 1.25f * rem;
    }
    return rem;
}

void paint_ring(platform::Bounds b, float start, float end, platform::Hsla color, platform::Window& window) {
    RingGeometry g = RingGeometry::of(b);
    Arc{0, 2 * kPi, 0}.paint(color.opacity(0.2f), b, g.inner, g.outer, window);
    // Percentages become radians here: 25 turns into a quarter of 2π. At an end of 0 just the
    // track is painted.
    if (end > 0) Arc{start / 100 * 2 * kPi, end / 100 * 2 * kPi, 0}.paint(color, b, g.inner, g.outer, window);
}

}  // namespace

std::optional<std::vector<platform::PathCommand>> Arc::path(platform::Bounds bounds, float inner, float outer) const {
    // Shifting by a quarter turn puts angle zero at the top of the circle instead of at its right.
    float a0 = start_angle - kPi / 2, a1 = end_angle - kPi / 2;
    if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(inner) || !std::isfinite(outer) ||
        !std::isfinite(pad_angle))
        return std::nullopt;
    outer = std::max(outer, 0.0f);
    inner = std::max(inner, 0.0f);
    const float span = std::fabs(a1 - a0);
    if (outer < kTiny || span < kTiny) return std::nullopt;
    // From half a turn upwards pad_angle is ignored and a tiny cut is used, which keeps the two
    // ends of a full ring from coinciding.
    const float pad = span < kPi ? pad_angle : 0.0001f;
    const float dir = a1 >= a0 ? 1.0f : -1.0f;
    float outer_cut = pad, inner_cut = pad;
    // Makes the gap equally long at both edges. With outer 10, inner 8 and a pad of 0.1 the length
    // p is 1, so the cuts are 0.1 and 0.125 radians. The cap leaves the inner edge at least a
    // fifth of the span.
    if (inner > kTiny && pad > 0) {
        const float p = outer * pad;
        outer_cut = p / outer;
        inner_cut = std::min(p / inner, 0.8f * span);
    }
    // A cut longer than the span leaves the arc at its middle.
    auto shortened = [&](float cut, float& s, float& e) {
        cut = std::min(cut, span);
        s = a0 + dir * cut / 2;
        e = a1 - dir * cut / 2;
    };
    float os, oe, is, ie;
    shortened(outer_cut, os, oe);
    shortened(inner_cut, is, ie);
    const platform::Point c = bounds.center();
    std::vector<platform::PathCommand> cmds;
    cmds.push_back({platform::PathCommand::Kind::move_to, on_circle(c, outer, os), {}, {}});
    append_arc(cmds, c, outer, os, oe);
    if (inner > kTiny) {
        // The inner edge runs back from its end to its start, so the outline encloses the band
        // between the two radii. Without an inner radius the line goes to the centre and forms a
        // wedge.
        cmds.push_back({platform::PathCommand::Kind::line_to, on_circle(c, inner, ie), {}, {}});
        append_arc(cmds, c, inner, ie, is);
    } else {
        cmds.push_back({platform::PathCommand::Kind::line_to, c, {}, {}});
    }
    cmds.push_back({platform::PathCommand::Kind::close, {}, {}, {}});
    return cmds;
}

void Arc::paint(platform::Hsla color, platform::Bounds bounds, float inner, float outer, platform::Window& window) const {
    auto cmds = path(bounds, inner, outer);
    if (!cmds) return;
    window.paint_scene().insert(platform::PathPrimitive{std::move(*cmds), platform::Background(color), std::nullopt, 1});
}

RingGeometry RingGeometry::of(platform::Bounds b) {
    RingGeometry g;
    // The stroke lies wholly inside the box. A 20 by 20 box gives stroke 3, centre-line radius
    // 8.5, inner 7 and outer 10; at 40 by 40 the stroke stops at 5, giving 15 and 20.
    g.stroke = std::min(0.15f * b.size.width, 5.0f);
    const float radius = (std::min(b.size.width, b.size.height) - g.stroke) / 2;
    g.inner = radius - g.stroke / 2;
    g.outer = radius + g.stroke / 2;
    return g;
}

// std::clamp would let NaN through, so it is tested first. Infinity becomes 0 as well, not 100.
float ProgressCircle::clamp(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 100.0f) : 0.0f; }

// Two parabolas meeting at 0.5: an input of 0.25 gives 0.125 and 0.75 gives 0.875.
float ease_in_out_quad(float t) { return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2; }

platform::AnyElement ProgressCircle::render(platform::Window& window, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    const float rem = window.rem_size();
    const auto move_curve = motion::Easing::cubic_bezier(0.2f, 0, 0, 1);
    const motion::Transition transition = motion::Transition::make(std::chrono::milliseconds(180))
                                              .with_easing(std::get<motion::Easing>(move_curve));
    // Only the drawn ring follows the animated value; base::Progress below receives value_ itself.
    // Clamping after the animation keeps the arc within 0 to 100.
    const float shown = ProgressCircle::clamp(motion::transition_with_status({id_, "value"}, transition, window, app, value_).value);
    const platform::Hsla color = color_.value_or(theme.colors.progress_bar_background);
    const float side = side_for(size_, rem);

    base::Progress progress = base::Progress().value(value_).indeterminate(loading_);
    if (label_) progress = std::move(progress).accessibility_label(*label_);
    progress.container() = std::move(progress.container())
                               .id(id_)
                               .flex()
                               .items(platform::Align::center)
                               .justify(platform::Justify::center)
                               .w(platform::px(side))
                               .h(platform::px(side));
    // Comes after the size is set, so the caller's style can replace it.
    progress.container().style().refine(style_);
    float start = 0, end = shown;
    if (loading_) {
        // The end leads and the start stays at 0 for the first half, then catches up: t of 0.5
        // draws 0 to 50, 0.75 draws 50 to 87.5, and both meet at 100 when t reaches 1.
        const float t = motion::repeating_progress({platform::ElementId("progress-circle-loading"), "clock"},
                                                   std::chrono::seconds(1), window, app);
        end = ease_in_out_quad(t) * 100;
        start = ease_in_out_quad(std::clamp((t - 0.5f) * 2, 0.0f, 1.0f)) * 100;
    }
    // Absolute positioning keeps the ring out of the flex layout, so the children are centred as
    // if it were not there. It captures plain values because painting happens after render has
    // returned.
    auto ring = platform::canvas(nullptr, [start, end, color](platform::Bounds b, platform::Window& w, platform::App&) {
                    paint_ring(b, start, end, color, w);
                }).style([](platform::StyleRefinement& s) {
        s.position = platform::Position::absolute;
        s.top = s.left = platform::px(0);
        s.width = s.height = platform::percent(100);
    });
    progress = std::move(progress).child(platform::AnyElement(std::move(ring)));
    for (auto& c : children_) progress = std::move(progress).child(std::move(c));
    return std::move(progress).into_element();
}

platform::AnyElement Spinner::render(platform::Window& window, platform::App& app) && {
    const float t = motion::repeating_progress({id_, "circle"}, speed_, window, app);
    // Without an easing function the turn is linear, so a quarter of the period rotates the icon
    // by 90 degrees.
    const float turn = easing_ ? easing_(t) : t;
    Icon icon = std::move(icon_).size(size_).rotate(turn * 360.0f);
    if (color_) icon = std::move(icon).color(*color_);
    return platform::AnyElement(platform::div().id(id_).child(std::move(icon).into_element()));
}

}  // namespace component
