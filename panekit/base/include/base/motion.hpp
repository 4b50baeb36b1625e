#pragma once
// Motion primitives: easing curves, timed transitions that retarget smoothly,
// damped springs and one-shot enter effects.
//
// The per-element state of a transition or a spring is a plain value; the
// advance functions take it with the current instant and return what the
// frame shows plus whether another animation frame is wanted, so the element
// code only keeps the state under its key and requests the frame.

#include "platform/time.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace animation {

// 1 − (1 − t)³ for t clamped to [0, 1].
float ease_out_cubic(float t);
// 4t³ below one half, else 1 − (2 − 2t)³ / 2; t clamped to [0, 1].
float ease_in_out_cubic(float t);
// The cubic Bézier through (0, 0), (x1, y1), (x2, y2), (1, 1); no validation.
std::function<float(float)> cubic_bezier(float x1, float y1, float x2, float y2);

}  // namespace animation

namespace motion {

using Instant = platform::time::SystemTime;
using Duration = std::chrono::nanoseconds;

enum class EasingError : std::uint8_t {
    InvalidBezierX,
    InvalidBezierControlPoint,
    InvalidStepCount,
    InvalidLinearStops,
};
const char* to_string(EasingError e);

enum class StepPosition : std::uint8_t { JumpStart = 0, JumpEnd = 1, JumpNone = 2, JumpBoth = 3 };

struct LinearStop {
    float input = 0;
    float output = 0;
};

class Easing;

struct CubicBezier {
    float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
};

class Easing {
public:
    struct Linear {};
    struct Ease {};
    struct EaseIn {};
    struct EaseOut {};
    struct EaseInOut {};
    struct Steps {
        std::uint32_t count = 1;
        StepPosition position = StepPosition::JumpEnd;
    };
    // Sorted by input, at least one stop; shared between copies.
    struct LinearStops {
        std::shared_ptr<const std::vector<LinearStop>> stops;
    };
    struct Custom {
        std::shared_ptr<const std::function<float(float)>> function;
    };
    using Variant = std::variant<Linear, Ease, EaseIn, EaseOut, EaseInOut, CubicBezier, Steps, LinearStops, Custom>;

    Easing() : value_(Linear{}) {}
    Easing(Variant v) : value_(std::move(v)) {}

    // x1 and x2 must lie in [0, 1] and all four values be finite.
    static std::variant<Easing, EasingError> cubic_bezier(float x1, float y1, float x2, float y2);
    // Checked constructors of the other kinds (count ≥ 1, ≥ 2 for JumpNone;
    // at least one stop, sorted by input, all finite).
    static std::variant<Easing, EasingError> steps(std::uint32_t count, StepPosition position);
    static std::variant<Easing, EasingError> linear_stops(std::vector<LinearStop> stops);
    static Easing custom(std::function<float(float)> f);

    float sample(float t) const;
    const Variant& value() const { return value_; }

private:
    Variant value_;
};

enum class TransitionStatus : std::uint8_t { Idle = 0, Pending = 1, Running = 2, Finished = 3 };

struct TransitionOffset {
    enum class Kind : std::uint8_t { Delay, Lead };
    Kind kind = Kind::Delay;
    Duration amount{0};
};

struct Transition {
    TransitionOffset offset;
    Duration duration{0};
    Easing easing;

    // Delay 0, ease-out cubic.
    static Transition make(Duration duration);
    Transition with_easing(Easing e) const;
    float sample(float t) const { return easing.sample(t); }
    struct Progress {
        TransitionStatus status;
        float fraction;
    };
    Progress progress(Duration elapsed, Duration leg_duration) const;
};

struct TransitionState {
    Instant start;
    Duration leg_duration{0};
    float from = 0;
    float to = 0;
    float leg_scale = 1.0f;

    // At rest on `target`, as a new element starts.
    static TransitionState at_rest(const Transition& t, Instant now, float target);
};

struct AnimationStep {
    TransitionStatus status = TransitionStatus::Idle;
    float value = 0;
    bool request_frame = false;
};

// One frame of a timed transition towards `target`; rewrites `state` on a
// snap or a retarget.
AnimationStep advance_transition(TransitionState& state, const Transition& transition, Instant now, float target,
                                 bool reduced_motion);

struct Spring {
    Duration period{0};
    float damping = 1.0f;
    float epsilon = 0.001f;
    bool enabled = true;

    // ζ finite and not negative; a constant of the theme, so a bad one stops the program.
    Spring with_damping(float zeta) const;
    // ε finite and above zero.
    Spring with_epsilon(float eps) const;
};

struct SpringState {
    Instant last_tick;
    float value = 0;
    float velocity = 0;
    float target = 0;

    static SpringState at_rest(Instant now, float target);
};

// The exact solution of x″ = −k·(x − target) − c·x′ after `dt` seconds, with
// k = ω² and c = 2ζω (mass 1), from (value, velocity).
struct SpringMotion {
    float value;
    float velocity;
};
SpringMotion damped_spring_step(float value, float velocity, float target, float omega, float zeta, float dt);

struct SpringStep {
    float value = 0;
    bool request_frame = false;
};

// One frame of a spring towards `target`; the step integrates towards the
// target of the previous frame, so a change takes effect on the next one.
SpringStep advance_spring(SpringState& state, const Spring& spring, Instant now, float target, bool reduced_motion);

// Enter effects: applied once when an element is first shown.
struct Effect {
    enum class Kind : std::uint8_t { SlideY = 0, SlideX = 1, Fade = 2, Width = 3 };
    Kind kind;
    float from;
    float to;
};

struct EffectValues {
    std::optional<float> top;
    std::optional<float> left;
    std::optional<float> opacity;
    std::optional<float> width;
};

struct EffectTransition {
    std::vector<Effect> effects;
    std::function<float(float)> easing = animation::ease_out_cubic;
    Duration duration{0};

    static EffectTransition make(Duration duration);
    EffectTransition fade(float from, float to) &&;
    EffectTransition slide_x(float from, float to) &&;
    EffectTransition slide_y(float from, float to) &&;
    EffectTransition width(float from, float to) &&;
    EffectTransition ease(std::function<float(float)> f) &&;

    // The style values at eased progress p; a later effect of a kind wins.
    EffectValues values_at(float eased_progress) const;
};

}  // namespace motion
