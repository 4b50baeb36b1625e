/*
 * Moves a value towards a target as a damped spring, and describes effects that interpolate style
 * values. advance_spring turns elapsed time and the period into inputs for damped_spring_step,
 * stores the resulting value and velocity, and reports whether another frame is needed. Because
 * velocity is kept in the state, a change of target in mid-flight carries on from the current
 * speed.
 */
#include "base/motion.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace motion {

namespace {

[[noreturn]] void fatal(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::abort();
}

}  // namespace

Spring Spring::with_damping(float zeta) const {
    // Zero is accepted and gives a spring that swings without dying down.
    if (!std::isfinite(zeta) || zeta < 0.0f) fatal("spring damping must be finite and non-negative");
    Spring s = *this;
    s.damping = zeta;
    return s;
}

Spring Spring::with_epsilon(float eps) const {
    if (!std::isfinite(eps) || !(eps > 0.0f)) fatal("spring epsilon must be finite and greater than zero");
    Spring s = *this;
    s.epsilon = eps;
    return s;
}

SpringState SpringState::at_rest(Instant now, float target) { return SpringState{now, target, 0.0f, target}; }

// Evaluates the exact solution of the spring equation after dt instead of taking a numerical step,
// so a long frame does not make it unstable. y is the displacement from the target, which is added
// back at the end.
SpringMotion damped_spring_step(float value, float velocity, float target, float omega, float zeta, float dt) {
    // Work in doubles: the exponentials lose too much in single precision over long frames.
    double w = omega, z = zeta, t = dt;
    double y0 = static_cast<double>(value) - target, v0 = velocity;
    double y = 0, v = 0;
    if (z < 1.0) {
        // Below 1 the value oscillates at wd. That frequency falls to 0 at zeta 1 and is divided
        // by here, so critical damping needs its own formula.
        double wd = w * std::sqrt(1.0 - z * z);
        double decay = std::exp(-z * w * t);
        double c = std::cos(wd * t), s = std::sin(wd * t);
        y = decay * (y0 * c + (v0 + z * w * y0) / wd * s);
        v = decay * (v0 * c - (z * w * v0 + w * w * y0) / wd * s);
    } else if (z == 1.0) {
        double decay = std::exp(-w * t);
        y = (y0 + (v0 + w * y0) * t) * decay;
        v = (v0 - w * (v0 + w * y0) * t) * decay;
    } else {
        double root = std::sqrt(z * z - 1.0);
        double r1 = -w * (z - root), r2 = -w * (z + root);
        // c1 and c2 are chosen so that at t = 0 the sum is y0 and its slope is v0.
        double c1 = (v0 - r2 * y0) / (r1 - r2);
        double c2 = y0 - c1;
        double e1 = std::exp(r1 * t), e2 = std::exp(r2 * t);
        y = c1 * e1 + c2 * e2;
        v = c1 * r1 * e1 + c2 * r2 * e2;
    }
    return {static_cast<float>(y + target), static_cast<float>(v)};
}

SpringStep advance_spring(SpringState& state, const Spring& spring, Instant now, float target, bool reduced_motion) {
    if (state.velocity == 0.0f && state.value == target) return {target, false};
    if (reduced_motion || !spring.enabled || spring.period.count() <= 0) {
        state = {now, target, 0.0f, target};
        return {target, false};
    }
    // A clock that steps back counts as no time passed.
    auto elapsed = std::max(Duration(0), std::chrono::duration_cast<Duration>(now - state.last_tick));
    float dt = static_cast<float>(static_cast<double>(elapsed.count()) / 1e9);
    float period = static_cast<float>(static_cast<double>(spring.period.count()) / 1e9);
    float omega = 6.2831855f / period;
    // Steps towards the old target for the time already passed; the new one is stored afterwards
    // and pulls from the next call on. A spring that rested at 0 for 5 s and is then sent to 100
    // has no displacement or velocity, so it stays at 0 in this call, however old last_tick is.
    SpringMotion next = damped_spring_step(state.value, state.velocity, state.target, omega, spring.damping, dt);
    if (std::isfinite(spring.epsilon) && spring.epsilon >= 0.0f) {
        // Both limits must hold, since a spring crossing its target is close but still fast.
        // Scaling by omega turns epsilon into a speed: a period of 1 s and an epsilon of 0.01
        // allow about 0.063 per second.
        if (std::fabs(next.value - target) <= spring.epsilon &&
            std::fabs(next.velocity) <= std::fabs(omega) * spring.epsilon) {
            state = {now, target, 0.0f, target};
            return {target, false};
        }
    }
    state = {now, next.value, next.velocity, target};
    return {next.value, true};
}

EffectTransition EffectTransition::make(Duration duration) {
    EffectTransition e;
    e.duration = duration;
    return e;
}

// The builders work on an rvalue and move the effect list along, so calls chain from make without
// copying it.
EffectTransition EffectTransition::fade(float from, float to) && {
    effects.push_back({Effect::Kind::Fade, from, to});
    return std::move(*this);
}
EffectTransition EffectTransition::slide_x(float from, float to) && {
    effects.push_back({Effect::Kind::SlideX, from, to});
    return std::move(*this);
}
EffectTransition EffectTransition::slide_y(float from, float to) && {
    effects.push_back({Effect::Kind::SlideY, from, to});
    return std::move(*this);
}
EffectTransition EffectTransition::width(float from, float to) && {
    effects.push_back({Effect::Kind::Width, from, to});
    return std::move(*this);
}
EffectTransition EffectTransition::ease(std::function<float(float)> f) && {
    easing = std::move(f);
    return std::move(*this);
}

EffectValues EffectTransition::values_at(float p) const {
    EffectValues out;
    for (const Effect& e : effects) {
        // A slide from 20 to 0 at p = 0.25 gives 15. Two effects of the same kind do not add up:
        // the later one overwrites the earlier.
        float v = e.from + (e.to - e.from) * p;
        switch (e.kind) {
        case Effect::Kind::SlideY: out.top = v; break;
        case Effect::Kind::SlideX: out.left = v; break;
        case Effect::Kind::Fade: out.opacity = v; break;
        case Effect::Kind::Width: out.width = v; break;
        }
    }
    return out;
}

}  // namespace motion
