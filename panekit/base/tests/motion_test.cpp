/*
 * Checks the motion maths without a window, passing every time in by hand. Easings map a time
 * fraction to progress, transitions apply an easing to timed legs between values, and springs
 * follow a closed-form solution. The advance functions take a state object that the caller keeps
 * between frames; each call updates it and returns the value to draw and whether another frame is
 * needed. Calls on one state therefore build on each other and have to run in time order.
 */
#include "base/motion.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace motion_test {

using namespace motion;
using namespace std::chrono_literals;

namespace {

// Unwraps a factory result. An error makes std::get throw, which fails the test at that point.
Easing ok(std::variant<Easing, EasingError> r) { return std::get<Easing>(r); }

// Builds an instant at a fixed distance from the clock's epoch, so results don't depend on when
// the test runs.
Instant at(std::chrono::milliseconds ms) { return Instant(std::chrono::duration_cast<Instant::duration>(ms)); }

}  // namespace

TEST(Easing, CubicCurvesClampAndHitTheirEnds) {
    // The last curve has y control points at -3 and 4, which would carry it outside 0 to 1 if the
    // output weren't clamped.
    std::vector<Easing> curves = {Easing(Easing::Ease{}), Easing(Easing::EaseIn{}), Easing(Easing::EaseOut{}),
                                  Easing(Easing::EaseInOut{}), ok(Easing::cubic_bezier(0.3f, -3.0f, 0.7f, 4.0f))};
    for (const Easing& e : curves) {
        EXPECT_EQ(e.sample(0.0f), 0.0f);
        EXPECT_EQ(e.sample(1.0f), 1.0f);
        EXPECT_EQ(e.sample(-0.5f), e.sample(0.0f));
        EXPECT_EQ(e.sample(1.5f), e.sample(1.0f));
        // Adding 0.05f repeatedly gathers rounding error and may miss 1 exactly, so the ends have
        // their own checks above.
        for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
            EXPECT_GE(e.sample(t), 0.0f);
            EXPECT_LE(e.sample(t), 1.0f);
        }
    }
}

TEST(Easing, BezierMatchesTheParametricCurve) {
    // For ease-in-out (0.42, 0, 0.58, 1): at parameter s the curve is at
    // X(s) = 1.26s − 0.78s² + 0.52s³, Y(s) = 3s² − 2s³; sampling X(s) must give Y(s).
    Easing e(Easing::EaseInOut{});
    // For example, s = 0.25 gives x = 0.274375 and y = 0.15625. The sampler gets only x, so it has
    // to find s again before it can compute y.
    for (double s : {0.1, 0.25, 0.5, 0.8, 0.95}) {
        double x = 1.26 * s - 0.78 * s * s + 0.52 * s * s * s;
        double y = 3 * s * s - 2 * s * s * s;
        EXPECT_NEAR(e.sample(static_cast<float>(x)), y, 1e-4) << s;
    }
    // The curve is symmetric about its centre, where s = 0.5 gives both x and y as 0.5.
    EXPECT_NEAR(e.sample(0.5f), 0.5f, 1e-5);
    // The free function computes the same curve.
    auto f = animation::cubic_bezier(0.42f, 0.0f, 0.58f, 1.0f);
    EXPECT_NEAR(f(0.3f), e.sample(0.3f), 1e-5);
    // Linear control points give the identity.
    Easing lin = ok(Easing::cubic_bezier(0, 0, 1, 1));
    EXPECT_NEAR(lin.sample(0.37f), 0.37f, 1e-5);
}

TEST(Easing, BezierValidation) {
    EXPECT_TRUE(std::holds_alternative<Easing>(Easing::cubic_bezier(0, 0, 1, 1)));
    // Only the x control points are limited to 0 to 1, which keeps time from running backwards
    // along the curve. The y points may be any finite number.
    EXPECT_TRUE(std::holds_alternative<Easing>(Easing::cubic_bezier(0.5f, -3, 0.5f, 1)));
    for (auto r : {Easing::cubic_bezier(1.0001f, 0, 1, 1), Easing::cubic_bezier(NAN, 0, 1, 1),
                   Easing::cubic_bezier(0, NAN, 1, 1), Easing::cubic_bezier(0, 0, -0.1f, 1),
                   Easing::cubic_bezier(0, INFINITY, 1, 1)}) {
        ASSERT_TRUE(std::holds_alternative<EasingError>(r));
        EXPECT_EQ(std::get<EasingError>(r), EasingError::InvalidBezierControlPoint);
    }
}

TEST(Easing, StepsFollowTheCssPositions) {
    struct Case {
        std::uint32_t n;
        StepPosition pos;
        float t, expected;
    } cases[] = {
        {4, StepPosition::JumpEnd, 0.0f, 0.0f},   {4, StepPosition::JumpEnd, 0.5f, 0.5f},
        {4, StepPosition::JumpEnd, 0.99f, 0.75f}, {4, StepPosition::JumpEnd, 1.0f, 1.0f},
        {4, StepPosition::JumpStart, 0.0f, 0.25f}, {5, StepPosition::JumpNone, 0.0f, 0.0f},
        {5, StepPosition::JumpNone, 1.0f, 1.0f},  {3, StepPosition::JumpBoth, 0.0f, 0.25f},
        {3, StepPosition::JumpBoth, 1.0f, 1.0f},
    };
    // With 4 steps and JumpEnd, 0.99 lies in the fourth interval and yields 3/4. JumpStart is one
    // step higher, so it begins at 1/4. JumpBoth with 3 steps divides the range into 4 rises and
    // also begins at 1/4.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ok(Easing::steps(c.n, c.pos)).sample(c.t), c.expected) << c.n << " " << c.t;
    EXPECT_EQ(std::get<EasingError>(Easing::steps(0, StepPosition::JumpEnd)), EasingError::InvalidStepCount);
    // JumpNone spreads n levels over n - 1 rises, so a single step would leave nothing to divide
    // by.
    EXPECT_EQ(std::get<EasingError>(Easing::steps(1, StepPosition::JumpNone)), EasingError::InvalidStepCount);
}

TEST(Easing, LinearStops) {
    // A stop is an input position followed by its output. At 0.25, halfway between the first two
    // stops, the output is halfway from 0 to 1.
    Easing e = ok(Easing::linear_stops({{0, 0}, {0.5f, 1}, {1, 0}}));
    EXPECT_FLOAT_EQ(e.sample(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(e.sample(0.75f), 0.5f);
    EXPECT_FLOAT_EQ(e.sample(0.5f), 1.0f);
    // One stop makes a constant curve, also before and after its position.
    Easing single = ok(Easing::linear_stops({{0.3f, 0.7f}}));
    for (float t : {0.0f, 0.3f, 0.9f}) EXPECT_FLOAT_EQ(single.sample(t), 0.7f);
    EXPECT_EQ(std::get<EasingError>(Easing::linear_stops({})), EasingError::InvalidLinearStops);
    // Positions that go backwards are refused.
    EXPECT_EQ(std::get<EasingError>(Easing::linear_stops({{1, 0}, {0, 1}})), EasingError::InvalidLinearStops);
}

TEST(Easing, CubicHelpers) {
    EXPECT_FLOAT_EQ(animation::ease_out_cubic(0.5f), 0.875f);
    // The input is clamped first; the bare formula 1 - (1 - t)³ would give 2 here.
    EXPECT_FLOAT_EQ(animation::ease_out_cubic(2.0f), 1.0f);
    // The first half is 4t³, so 0.25 gives 0.0625. The second half mirrors it: 1 - 4 × 0.25³ =
    // 0.9375.
    EXPECT_FLOAT_EQ(animation::ease_in_out_cubic(0.25f), 0.0625f);
    EXPECT_FLOAT_EQ(animation::ease_in_out_cubic(0.75f), 0.9375f);
    EXPECT_FLOAT_EQ(Easing::custom([](float t) { return t * 3; }).sample(0.5f), 1.5f);  // unclamped output
}

TEST(Transition, ProgressWithDelayAndLead) {
    Transition t = Transition::make(100ms);
    EXPECT_EQ(t.progress(50ms, 100ms).status, TransitionStatus::Running);
    EXPECT_FLOAT_EQ(t.progress(50ms, 100ms).fraction, 0.5f);
    EXPECT_EQ(t.progress(100ms, 100ms).status, TransitionStatus::Finished);
    // A leg of zero length counts as finished, so no fraction has to be divided by zero.
    EXPECT_EQ(t.progress(0ms, 0ms).status, TransitionStatus::Finished);
    t.offset = {TransitionOffset::Kind::Delay, 20ms};
    EXPECT_EQ(t.progress(10ms, 100ms).status, TransitionStatus::Pending);
    // The delay is taken off the elapsed time: 70 - 20 = 50 of 100ms.
    EXPECT_FLOAT_EQ(t.progress(70ms, 100ms).fraction, 0.5f);
    t.offset = {TransitionOffset::Kind::Lead, 20ms};
    // A lead is added instead, as if the leg had begun earlier: 30 + 20 = 50 of 100ms.
    EXPECT_FLOAT_EQ(t.progress(30ms, 100ms).fraction, 0.5f);
    // The lead is still set, so adding it to the largest duration would overflow unless the sum is
    // guarded.
    EXPECT_EQ(t.progress(Duration::max(), 100ms).status, TransitionStatus::Finished);
}

TEST(Transition, RestsRunsAndRetargets) {
    Transition tr = Transition::make(100ms).with_easing(Easing(Easing::Linear{}));
    TransitionState st = TransitionState::at_rest(tr, at(0ms), 0.0f);
    AnimationStep s = advance_transition(st, tr, at(0ms), 0.0f, false);
    EXPECT_EQ(s.status, TransitionStatus::Idle);
    EXPECT_EQ(s.value, 0.0f);
    EXPECT_FALSE(s.request_frame);

    s = advance_transition(st, tr, at(0ms), 10.0f, false);  // new target: full leg from 0
    EXPECT_EQ(s.status, TransitionStatus::Running);
    EXPECT_TRUE(s.request_frame);
    // 40 of 100ms on a linear curve covers 4 of the 10 units.
    s = advance_transition(st, tr, at(40ms), 10.0f, false);
    EXPECT_FLOAT_EQ(s.value, 4.0f);

    // Back to where the leg began after 40 %: the new leg takes 40 % of the duration.
    s = advance_transition(st, tr, at(40ms), 0.0f, false);
    // The count is in nanoseconds, so 40e6 is 40ms. The tolerance of 10ns allows for the float
    // fraction that scales the duration.
    EXPECT_NEAR(static_cast<double>(st.leg_duration.count()), 40e6, 10.0);
    EXPECT_FLOAT_EQ(st.leg_scale, 0.4f);
    EXPECT_FLOAT_EQ(s.value, 4.0f);
    // 20ms into the 40ms return leg, half of the way from 4 to 0 is done.
    s = advance_transition(st, tr, at(60ms), 0.0f, false);
    EXPECT_FLOAT_EQ(s.value, 2.0f);
    s = advance_transition(st, tr, at(80ms), 0.0f, false);
    EXPECT_EQ(s.status, TransitionStatus::Finished);
    EXPECT_FLOAT_EQ(s.value, 0.0f);
    EXPECT_FALSE(s.request_frame);

    // Any other new target gets a full-length leg from the current value.
    advance_transition(st, tr, at(100ms), 10.0f, false);
    advance_transition(st, tr, at(150ms), 10.0f, false);
    // The leg from 0 to 10 is half done at 150ms, so the value is 5. As 20 isn't where that leg
    // began, the duration isn't shortened.
    advance_transition(st, tr, at(150ms), 20.0f, false);
    EXPECT_EQ(st.leg_duration, 100ms);
    EXPECT_FLOAT_EQ(st.from, 5.0f);
}

TEST(Transition, SnapsWithoutDurationOrWithReducedMotion) {
    Transition zero = Transition::make(0ms);
    TransitionState st = TransitionState::at_rest(zero, at(0ms), 0.0f);
    AnimationStep s = advance_transition(st, zero, at(0ms), 5.0f, false);
    EXPECT_EQ(s.status, TransitionStatus::Finished);
    EXPECT_EQ(s.value, 5.0f);
    EXPECT_FALSE(s.request_frame);

    Transition tr = Transition::make(100ms);
    st = TransitionState::at_rest(tr, at(0ms), 0.0f);
    // Reduced motion finishes at once although the transition has a duration, and the state must
    // hold the new target too, or the next frame would see a change again.
    s = advance_transition(st, tr, at(0ms), 5.0f, true);
    EXPECT_EQ(s.status, TransitionStatus::Finished);
    EXPECT_EQ(st.to, 5.0f);
}

TEST(Spring, ClosedFormMatchesAnalyticSolutions) {
    // This is 2π, the angular frequency of a spring with a period of one second.
    const float w = 6.2831855f;
    // Undamped: x(t) = cos ωt from a displacement of 1 at rest.
    for (float t : {0.1f, 0.33f, 0.8f}) {
        SpringMotion m = damped_spring_step(1, 0, 0, w, 0, t);
        EXPECT_NEAR(m.value, std::cos(w * t), 1e-5);
        EXPECT_NEAR(m.velocity, -w * std::sin(w * t), 1e-4);
    }
    // Critical: x(t) = (1 + ωt) e^(−ωt).
    for (float t : {0.05f, 0.2f, 1.0f}) EXPECT_NEAR(damped_spring_step(1, 0, 0, w, 1, t).value, (1 + w * t) * std::exp(-w * t), 1e-5);
    // Overdamped ζ = 1.25: roots −ω/2 and −2ω; from (1, 0): x = (4/3)e^(−ωt/2) − (1/3)e^(−2ωt).
    for (float t : {0.05f, 0.2f, 1.0f}) {
        // The roots come from -ω(ζ ± √(ζ² - 1)), where the square root is 0.75. The weights 4/3
        // and -1/3 add up to 1 and make the starting velocity zero.
        double expected = 4.0 / 3.0 * std::exp(-w * t / 2) - 1.0 / 3.0 * std::exp(-2 * w * t);
        EXPECT_NEAR(damped_spring_step(1, 0, 0, w, 1.25f, t).value, expected, 1e-5);
    }
    // Underdamped ζ = 0.5, pulled towards 10: the displacement decays with the envelope.
    SpringMotion m = damped_spring_step(0, 0, 10, w, 0.5f, 0.3f);
    // Damping slows the oscillation to ω√(1 - ζ²). Below, y is the distance from the target, which
    // starts at -10; the sine term makes the starting velocity zero.
    double wd = w * std::sqrt(0.75);
    double y = std::exp(-0.5 * w * 0.3) * (-10 * std::cos(wd * 0.3) - 10 * 0.5 * w / wd * std::sin(wd * 0.3));
    EXPECT_NEAR(m.value, 10 + y, 1e-4);
    // Two half steps make one whole step (the solution is exact, not an integrator).
    SpringMotion half = damped_spring_step(0, 3, 10, w, 0.5f, 0.15f);
    // Velocity has to be handed on with the value, otherwise the second half would start from
    // rest.
    SpringMotion twice = damped_spring_step(half.value, half.velocity, 10, w, 0.5f, 0.15f);
    SpringMotion once = damped_spring_step(0, 3, 10, w, 0.5f, 0.3f);
    EXPECT_NEAR(twice.value, once.value, 1e-4);
    EXPECT_NEAR(twice.velocity, once.velocity, 1e-3);
}

TEST(Spring, AdvancesSettlesAndSnaps) {
    Spring spring{1000ms, 1.0f, 0.01f, true};
    SpringState st = SpringState::at_rest(at(0ms), 0.0f);
    SpringStep s = advance_spring(st, spring, at(0ms), 0.0f, false);
    EXPECT_FALSE(s.request_frame);  // at rest

    // A new target is integrated from the next frame on.
    s = advance_spring(st, spring, at(16ms), 1.0f, false);
    EXPECT_EQ(s.value, 0.0f);
    EXPECT_TRUE(s.request_frame);
    s = advance_spring(st, spring, at(116ms), 1.0f, false);
    const float w = 6.2831855f;
    // The step covers 116 - 16 = 100ms, which brings the critically damped value to about 0.131.
    EXPECT_NEAR(s.value, 1 - (1 + w * 0.1f) * std::exp(-w * 0.1f), 1e-5);
    // Times go on from 216ms in steps of 100ms; the cap on i ends the loop if the spring doesn't
    // settle.
    for (int i = 2; i < 200 && s.request_frame; ++i) s = advance_spring(st, spring, at(std::chrono::milliseconds(16 + 100 * i)), 1.0f, false);
    EXPECT_FALSE(s.request_frame);
    // Equality is exact because settling sets the value to the target and the velocity to zero,
    // where the formula alone would only come close.
    EXPECT_EQ(s.value, 1.0f);
    EXPECT_EQ(st.velocity, 0.0f);

    Spring off = spring;
    off.enabled = false;
    s = advance_spring(st, off, at(10000ms), 5.0f, false);
    EXPECT_EQ(s.value, 5.0f);
    EXPECT_FALSE(s.request_frame);
    // The spring is enabled again, so this snap comes from the reduced motion argument alone.
    s = advance_spring(st, spring, at(10000ms), 7.0f, true);
    EXPECT_EQ(s.value, 7.0f);
}

TEST(SpringDeathTest, InvalidParametersStop) {
    // EXPECT_DEATH runs the statement in a child process and matches the message against its error
    // output.
    EXPECT_DEATH(Spring{}.with_damping(-1.0f), "spring damping must be finite and non-negative");
    EXPECT_DEATH(Spring{}.with_damping(NAN), "spring damping must be finite and non-negative");
    EXPECT_DEATH(Spring{}.with_epsilon(0.0f), "spring epsilon must be finite and greater than zero");
    // Negative zero isn't less than zero, so it is accepted. The comparison treats both zeros as
    // equal.
    EXPECT_EQ(Spring{}.with_damping(-0.0f).damping, 0.0f);
}

TEST(EffectTransition, LaterEffectsOfAKindWin) {
    EffectTransition e = EffectTransition::make(200ms).fade(0, 1).slide_y(10, 0).fade(0.5f, 1);
    EffectValues v = e.values_at(0.5f);
    // The second fade gives 0.5 + 0.5 × 0.5 = 0.75; the first would have given 0.5.
    EXPECT_FLOAT_EQ(*v.opacity, 0.75f);
    EXPECT_FLOAT_EQ(*v.top, 5.0f);
    EXPECT_FALSE(v.left.has_value());
    // The values above are linear in their argument, so easing is a separate step. The default
    // curve is the cubic ease-out.
    EXPECT_FLOAT_EQ(e.easing(0.5f), 0.875f);
}

}  // namespace motion_test
