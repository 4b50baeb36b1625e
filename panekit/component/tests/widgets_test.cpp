/*
 * Checks the checkbox, switch, progress circle, arc and spinner by what they draw. Most tests host
 * a widget in a test window, step the clock by hand and read the primitives of the resulting
 * scene: SVG marks, quads, glyph runs and paths. Sizes and arc paths are also computed directly,
 * without a window. Widgets take their value from the caller, so a test changes its own state and
 * refreshes the window before it looks again.
 */
#include "component/checkbox.hpp"
#include "component/progress.hpp"
#include "component/theme/theme.hpp"
#include "hosted_view.hpp"
#include "platform/div.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace widgets_test {

using component::Arc;
using component::ProgressCircle;
using component_test::HostedView;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Control points are checked for each command, whatever its kind, so a NaN or infinity cannot hide
// in a point that a line or move does not use.
bool finite_path(const platform::PathPrimitive& p) {
    for (const auto& c : p.commands)
        for (platform::Point q : {c.to, c.control1, c.control2})
            if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
    return true;
}

// The caller's value of a checkbox, stored back from its handler.
struct CheckboxHost {
    bool checked = false;
    bool disabled = false;
    // Values passed to `on_change`, in order. The handler only records them; the test itself sets
    // `checked`.
    std::vector<bool> reported;
};

}  // namespace

TEST(Checkbox, AClickReportsTheOppositeAndTheMarkFollowsTheSpring) {
    // Shared, because the render closure and the change handler hold copies while the test alters
    // the value between frames.
    auto state = std::make_shared<CheckboxHost>();
    HostedView v([state] {
        return component::Checkbox("agree")
            .label("Agree")
            .checked(state->checked)
            .on_change([state](bool value, platform::Window&, platform::App&) { state->reported.push_back(value); })
            .into_element();
    });
    // Returns the opacity of the first SVG in the scene, or 0 when there is none, so 0 covers both
    // an absent mark and a fully faded one.
    auto mark_opacity = [&]() -> float {
        for (const auto& item : v.window->scene().items())
            if (std::holds_alternative<platform::SvgPrimitive>(item.primitive)) return item.opacity;
        return 0;
    };
    EXPECT_EQ(mark_opacity(), 0);  // unchecked: no mark at all
    v.window->simulate_click(v.at("agree").center());
    // The click reports the opposite of the value passed in. The box stays unchecked until the
    // test stores the new value and refreshes.
    ASSERT_EQ(state->reported, std::vector<bool>{true});
    state->checked = true;
    v.window->refresh();
    v.t.run_until_parked();
    // At 40 ms the spring is still moving, so the opacity must lie strictly between 0 and 1.
    v.t.advance_clock(std::chrono::milliseconds(40));
    float rising = mark_opacity();
    EXPECT_GT(rising, 0);
    EXPECT_LT(rising, 1);
    v.t.advance_clock(std::chrono::milliseconds(400));
    // Approximate, as a spring only closes in on its target; the fade-out below must end at
    // exactly 0.
    EXPECT_NEAR(mark_opacity(), 1, 0.01);
    v.window->simulate_click(v.at("agree").center());
    EXPECT_EQ(state->reported, (std::vector<bool>{true, false}));
    state->checked = false;
    v.window->refresh();
    v.t.run_until_parked();
    v.t.advance_clock(std::chrono::milliseconds(40));
    EXPECT_LT(mark_opacity(), 1);
    v.t.advance_clock(std::chrono::milliseconds(600));
    EXPECT_EQ(mark_opacity(), 0);
}

TEST(Checkbox, ADisabledCheckedBoxIsFaded) {
    HostedView v([] { return component::Checkbox("off").checked(true).disabled(true).into_element(); });
    const auto& theme = component::Theme::global(v.t.app);
    const platform::Hsla faded = theme.colors.primary_background.opacity(0.5f);
    bool box_faded = false;
    // Fill and border must both be at half opacity on the same quad.
    for (const auto* q : v.window->scene().all<platform::Quad>())
        if (q->background == platform::Background(faded) && q->border_color == faded) box_faded = true;
    EXPECT_TRUE(box_faded);
    auto svgs = v.window->scene().all<platform::SvgPrimitive>();
    ASSERT_EQ(svgs.size(), 1u);
    EXPECT_EQ(svgs[0]->tint, theme.colors.primary_foreground.opacity(0.5f));
}

TEST(Switch, MetricsAndLabelSide) {
    struct Case {
        component::ComponentSize size;
        float radius;
        component::Switch::Metrics expected;
    };
    // The first two rows differ only in the radius passed in: 8 gives the full pill radius of 20,
    // while 2 is kept as it is. For the small size, 6 already gives its pill radius of 16.
    const Case cases[] = {
        {component::ComponentSize::Medium(), 8, {16, 36, 20, 20}},  // a pill
        {component::ComponentSize::Medium(), 2, {16, 36, 20, 2}},
        {component::ComponentSize::Small(), 6, {12, 28, 16, 16}},
    };
    for (const Case& c : cases) {
        auto m = component::Switch::metrics(c.size, c.radius);
        EXPECT_EQ(m.thumb, c.expected.thumb);
        EXPECT_EQ(m.track_width, c.expected.track_width);
        EXPECT_EQ(m.track_height, c.expected.track_height);
        EXPECT_EQ(m.radius, c.expected.radius);
    }
    HostedView v([] {
        return component::Switch("dark")
            .label("Dark")
            .label_side(component::LabelSide::Left)
            .into_element();
    });
    auto runs = v.window->scene().all<platform::GlyphRun>();
    // The label is the only text drawn, so the single run can be compared with the track's left
    // edge.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_LT(runs[0]->origin.x, v.at("dark-track").left());
}

TEST(ProgressCircle, RingGeometryAndPainting) {
    EXPECT_EQ(component::RingGeometry::of(platform::bounds(0, 0, 40, 40)).stroke, 5);
    // The stroke is not a fixed share of the box: 5 is an eighth of 40, but an eighth of 20 would
    // be 2.5 and 3 is expected.
    EXPECT_EQ(component::RingGeometry::of(platform::bounds(0, 0, 20, 20)).stroke, 3);
    struct Case {
        const char* name;
        float value;
        std::size_t paths;
    };
    // One path is the faint ring alone, two are the ring plus the value arc. Infinity is treated
    // like NaN and gives 0, whereas a finite 250 is cut to 100.
    const Case cases[] = {
        {"0 paints the faint ring only", 0, 1},
        {"100 closes the ring", 100, 2},
        {"NaN counts as 0", std::nanf(""), 1},
        {"past 100 is 100", 250, 2},
        {"infinity counts as 0", INFINITY, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float value = c.value;
        HostedView v([value] {
            // 40 / 0.75 is about 53.3, so three quarters of this size is 40, the larger box
            // measured above.
            return ProgressCircle("upload").value(value).size(component::ComponentSize::Custom(40 / 0.75f)).into_element();
        });
        v.t.advance_clock(std::chrono::milliseconds(500));
        auto paths = v.window->scene().all<platform::PathPrimitive>();
        // Must stop the test on a mismatch, because `paths[1]` is indexed below.
        ASSERT_EQ(paths.size(), c.paths);
        for (const auto* p : paths) EXPECT_TRUE(finite_path(*p));
        if (c.paths == 2) {
            // The value arc covers the ring: it starts and ends at twelve o'clock.
            const auto& cmds = paths[1]->commands;
            EXPECT_NEAR(cmds.front().to.y, v.at("upload").top(), 0.5f);
        }
    }
    // The NaN row means something only if this build really produces and detects a NaN.
    EXPECT_TRUE(std::isnan(std::nanf("")));
    EXPECT_EQ(ProgressCircle::clamp(-5), 0);
    EXPECT_EQ(ProgressCircle::clamp(std::nanf("")), 0);
}

TEST(Arc, Shapes) {
    const platform::Bounds b = platform::bounds(0, 0, 20, 20);
    // A full turn without an inner radius is a disc: arcs round to a line to the centre.
    auto disc = Arc{0, 2 * kPi, 0}.path(b, 0, 10);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->front().kind, platform::PathCommand::Kind::move_to);
    // Angle 0 points to twelve o'clock: with centre (10, 10) and radius 10 the path starts at (10,
    // 0).
    EXPECT_NEAR(disc->front().to.x, 10, 0.01f);
    EXPECT_NEAR(disc->front().to.y, 0, 0.01f);
    std::size_t curves = 0;
    for (const auto& c : *disc) curves += c.kind == platform::PathCommand::Kind::curve_to;
    // A full turn is 2π, and 2π / (π / 2) gives four curves.
    EXPECT_EQ(curves, 4u);  // quarter turns at most
    EXPECT_EQ((*disc)[disc->size() - 2].to, (platform::Point{10, 10}));
    // In float, 1 + 1e-13 rounds back to 1, so the arc has no sweep and yields no path. A
    // negative, NaN or infinite input yields none either.
    EXPECT_FALSE((Arc{1, 1 + 1e-13f, 0}.path(b, 0, 10)));
    EXPECT_FALSE((Arc{0, 1, 0}.path(b, 0, -3)));
    EXPECT_FALSE((Arc{0, std::nanf(""), 0}.path(b, 0, 10)));
    EXPECT_FALSE((Arc{0, 1, 0}.path(b, 0, INFINITY)));
    // A pad shortens the outer arc by the pad angle, half at each end.
    auto padded = Arc{0, kPi / 2, 0.2f}.path(b, 5, 10);
    ASSERT_TRUE(padded);
    const platform::Point start = padded->front().to;
    // `atan2` measures from three o'clock, so the arc's angle 0 appears as -π/2. Half of the 0.2
    // pad moves the start on by 0.1.
    EXPECT_NEAR(std::atan2(start.y - 10, start.x - 10), -kPi / 2 + 0.1f, 1e-4f);
}

TEST(Spinner, TurnsWhileDrawn) {
    // Linear easing makes the angle proportional to the elapsed time, which the quarter-turn check
    // relies on.
    HostedView v([] { return component::Spinner().id("busy").easing([](float t) { return t; }).into_element(); });
    // Looks the SVG up on each call, as drawing replaces the scene.
    auto rotation = [&] { return v.window->scene().all<platform::SvgPrimitive>().at(0)->rotation_degrees; };
    EXPECT_EQ(v.window->scene().all<platform::SvgPrimitive>().at(0)->path, "icons/loader.svg");
    const float first = rotation();
    EXPECT_TRUE(v.window->is_dirty());  // it asks for the next frame
    v.window->draw();
    v.t.dispatcher->advance_clock(std::chrono::milliseconds(200));
    v.window->draw();
    // A quarter of the 0.8 s turn.
    EXPECT_NEAR(rotation() - first, 90, 1);
}

}  // namespace widgets_test
