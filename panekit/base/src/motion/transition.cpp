/*
 * Runs timed transitions as legs that go from a start value to a target. progress turns elapsed
 * time into a status and a fraction, and advance_transition eases that fraction into a value,
 * opening a new leg when the target changes. The state is updated in place, so the caller has to
 * keep it between frames.
 */
#include "base/motion.hpp"

#include <algorithm>
#include <limits>

namespace motion {

namespace {

float seconds_f(Duration d) { return static_cast<float>(static_cast<double>(d.count()) / 1e9); }

// Pending counts too, because without frames during a delay nothing would notice that it had
// ended.
bool runs(TransitionStatus s) { return s == TransitionStatus::Pending || s == TransitionStatus::Running; }

}  // namespace

Transition Transition::make(Duration duration) {
    Transition t;
    t.duration = duration;
    t.easing = Easing::custom(animation::ease_out_cubic);
    return t;
}

Transition Transition::with_easing(Easing e) const {
    Transition t = *this;
    t.easing = std::move(e);
    return t;
}

Transition::Progress Transition::progress(Duration elapsed, Duration leg_duration) const {
    Duration e = elapsed;
    // With a 200 ms leg and 150 ms elapsed, a 100 ms delay leaves 50 / 200 = 0.25, while the other
    // kind adds its 100 ms and is finished.
    if (offset.kind == TransitionOffset::Kind::Delay) {
        if (elapsed < offset.amount) return {TransitionStatus::Pending, 0.0f};
        e = elapsed - offset.amount;
    } else {
        constexpr auto max = Duration::max();
        // Saturates at the maximum because a signed overflow would be undefined.
        e = (offset.amount.count() > 0 && elapsed > max - offset.amount) ? max : elapsed + offset.amount;
    }
    if (leg_duration.count() <= 0 || e >= leg_duration) return {TransitionStatus::Finished, 1.0f};
    return {TransitionStatus::Running, seconds_f(e) / seconds_f(leg_duration)};
}

TransitionState TransitionState::at_rest(const Transition& t, Instant now, float target) {
    return TransitionState{now, t.duration, target, target, 1.0f};
}

AnimationStep advance_transition(TransitionState& state, const Transition& transition, Instant now, float target,
                                 bool reduced_motion) {
    if (reduced_motion || transition.duration.count() <= 0) {
        if (state.from != target || state.to != target) state = {now, transition.duration, target, target, 1.0f};
        return {TransitionStatus::Finished, target, false};
    }
    Duration elapsed = std::max(Duration(0), std::chrono::duration_cast<Duration>(now - state.start));
    auto [status, fraction] = transition.progress(elapsed, state.leg_duration);
    float eased = transition.sample(fraction);
    float current = state.from + (state.to - state.from) * eased;

    if (state.to == target) {
        if (state.from == state.to) status = TransitionStatus::Idle;
        return {status, current, runs(status)};
    }

    // A reversal to where the leg began takes only as long as the way already travelled.
    float g = 1.0f;
    // A full leg from 0 to 100 reversed at an eased 0.4 gives g = 0.4, so a 200 ms transition
    // returns in 80 ms.
    if (target == state.from) g = std::clamp((1.0f - state.leg_scale) + state.leg_scale * eased, 0.0f, 1.0f);
    double leg_ns = static_cast<double>(transition.duration.count()) * static_cast<double>(g);
    Duration leg(static_cast<Duration::rep>(leg_ns));
    // The new leg starts at the value the old one had reached, which avoids a jump.
    state = {now, leg, current, target, g};
    // The offset applies afresh and is not scaled by g, so a delayed transition reports Pending
    // again.
    auto [new_status, new_fraction] = transition.progress(Duration(0), leg);
    float value = current + (target - current) * transition.sample(new_fraction);
    return {new_status, value, runs(new_status)};
}

}  // namespace motion
