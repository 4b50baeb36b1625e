/*
 * Evaluates easing curves, which turn progress from 0 to 1 into an eased value. Bezier curves
 * become polynomial coefficients, and solve finds the curve parameter whose x equals the progress
 * before reading y there. The checked Easing factories return an error in place of an easing when
 * the parameters are unusable, and sample clamps the progress and then dispatches on the stored
 * kind.
 */
#include "base/motion.hpp"

#include <algorithm>
#include <cmath>

namespace {

struct Coefficients {
    float ax, bx, cx, ay, by, cy;
};

// Expands a Bezier curve fixed at (0, 0) and (1, 1) into a*s^3 + b*s^2 + c*s. There is no constant
// term because the curve starts at 0, and a is whatever makes the three sum to 1 at s = 1.
Coefficients coefficients(float x1, float y1, float x2, float y2) {
    Coefficients k{};
    k.cx = 3.0f * x1;
    k.bx = 3.0f * (x2 - x1) - k.cx;
    k.ax = 1.0f - k.cx - k.bx;
    k.cy = 3.0f * y1;
    k.by = 3.0f * (y2 - y1) - k.cy;
    k.ay = 1.0f - k.cy - k.by;
    return k;
}

// Bounded solver: eight Newton steps, then 32 halvings.
float solve(const Coefficients& k, float t) {
    auto x = [&](float s) { return ((k.ax * s + k.bx) * s + k.cx) * s; };
    auto dx = [&](float s) { return (3.0f * k.ax * s + 2.0f * k.bx) * s + k.cx; };
    auto y = [&](float s) { return ((k.ay * s + k.by) * s + k.cy) * s; };
    float s = t;
    for (int i = 0; i < 8; ++i) {
        float err = x(s) - t;
        if (std::fabs(err) < 1e-6f) return std::clamp(y(s), 0.0f, 1.0f);
        float slope = dx(s);
        // A nearly flat slope would make the Newton step huge, so halving takes over.
        if (std::fabs(slope) < 1e-6f) break;
        s = std::clamp(s - err / slope, 0.0f, 1.0f);
    }
    float low = 0.0f, high = 1.0f;
    // Starts again from t, dropping whatever Newton reached. Halving relies on x rising with s,
    // which holds when both control x values lie in 0 to 1.
    s = t;
    for (int i = 0; i < 32; ++i) {
        float v = x(s);
        if (std::fabs(v - t) < 1e-6f) break;
        if (v < t)
            low = s;
        else
            high = s;
        s = (low + high) / 2.0f;
    }
    // y is cut to 0 to 1, so control points that would overshoot level off at the limit.
    return std::clamp(y(s), 0.0f, 1.0f);
}

// These equal what coefficients gives for the CSS named curves. Ease has control points (0.25,
// 0.1) and (0.25, 1), so cx = 0.75, bx = 0 - 0.75 and ax = 1 - 0.75 + 0.75 = 1.
constexpr Coefficients kEase{1.0f, -0.75f, 0.75f, -1.7f, 2.4f, 0.3f};
constexpr Coefficients kEaseIn{-0.74f, 0.48f, 1.26f, -2.0f, 3.0f, 0.0f};
constexpr Coefficients kEaseOut{-0.74f, 1.74f, 0.0f, -2.0f, 3.0f, 0.0f};
constexpr Coefficients kEaseInOut{0.52f, -0.78f, 1.26f, -2.0f, 3.0f, 0.0f};

float clamp01(float t) {
    if (t < 0.0f) return 0.0f;
    if (t > 1.0f) return 1.0f;
    return t;  // NaN passes through
}

}  // namespace

namespace animation {

float ease_out_cubic(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float u = 1.0f - t;
    return 1.0f - u * u * u;
}

float ease_in_out_cubic(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The halves meet at t = 0.5: 4 * 0.125 and 1 - 1 / 2 both give 0.5.
    if (t < 0.5f) return 4.0f * t * t * t;
    float u = 2.0f - 2.0f * t;
    return 1.0f - u * u * u / 2.0f;
}

std::function<float(float)> cubic_bezier(float x1, float y1, float x2, float y2) {
    Coefficients k = coefficients(x1, y1, x2, y2);
    // The coefficients are worked out once and captured by value, while Easing::sample derives
    // them again on each call for a CubicBezier.
    return [k](float t) { return solve(k, clamp01(t)); };
}

}  // namespace animation

namespace motion {

const char* to_string(EasingError e) {
    switch (e) {
    case EasingError::InvalidBezierX: return "InvalidBezierX";
    case EasingError::InvalidBezierControlPoint: return "InvalidBezierControlPoint";
    case EasingError::InvalidStepCount: return "InvalidStepCount";
    case EasingError::InvalidLinearStops: return "InvalidLinearStops";
    }
    return "";
}

std::variant<Easing, EasingError> Easing::cubic_bezier(float x1, float y1, float x2, float y2) {
    bool finite = std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
    // Just the x values are held to 0 to 1, which keeps x rising with s for solve. Finiteness is
    // tested separately because NaN passes the range comparisons.
    if (!finite || x1 < 0.0f || x1 > 1.0f || x2 < 0.0f || x2 > 1.0f) return EasingError::InvalidBezierControlPoint;
    return Easing(CubicBezier{x1, y1, x2, y2});
}

std::variant<Easing, EasingError> Easing::steps(std::uint32_t count, StepPosition position) {
    // JumpNone has one jump fewer than its count, so a count of 1 would leave sample none to
    // divide by.
    if (count < 1 || (position == StepPosition::JumpNone && count < 2)) return EasingError::InvalidStepCount;
    return Easing(Steps{count, position});
}

std::variant<Easing, EasingError> Easing::linear_stops(std::vector<LinearStop> stops) {
    if (stops.empty()) return EasingError::InvalidLinearStops;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (!std::isfinite(stops[i].input) || !std::isfinite(stops[i].output)) return EasingError::InvalidLinearStops;
        // The binary search in sample needs this order. Equal neighbouring inputs are accepted and
        // make a sudden jump.
        if (i > 0 && stops[i].input < stops[i - 1].input) return EasingError::InvalidLinearStops;
    }
    return Easing(LinearStops{std::make_shared<const std::vector<LinearStop>>(std::move(stops))});
}

Easing Easing::custom(std::function<float(float)> f) {
    return Easing(Custom{std::make_shared<const std::function<float(float)>>(std::move(f))});
}

float Easing::sample(float t) const {
    t = clamp01(t);
    struct Visitor {
        float t;
        float operator()(const Linear&) const { return t; }
        float operator()(const Ease&) const { return solve(kEase, t); }
        float operator()(const EaseIn&) const { return solve(kEaseIn, t); }
        float operator()(const EaseOut&) const { return solve(kEaseOut, t); }
        float operator()(const EaseInOut&) const { return solve(kEaseInOut, t); }
        float operator()(const CubicBezier& b) const { return solve(coefficients(b.x1, b.y1, b.x2, b.y2), t); }
        float operator()(const Steps& s) const {
            float n = static_cast<float>(s.count);
            float k = std::floor(t * n);
            // For 4 steps at t = 0.5, k starts at 2: JumpStart gives 3/4, JumpBoth 3/5, JumpNone
            // 2/3 and the remaining position 2/4.
            if (s.position == StepPosition::JumpStart || s.position == StepPosition::JumpBoth) k += 1.0f;
            float jumps = n;
            if (s.position == StepPosition::JumpNone) jumps = n - 1.0f;
            if (s.position == StepPosition::JumpBoth) jumps = n + 1.0f;
            if (jumps <= 0.0f) return t;  // a step count the checked constructor refuses
            // At t = 1, k can exceed the number of jumps, so it is capped to end at 1.
            return std::min(std::max(k, 0.0f), jumps) / jumps;
        }
        float operator()(const LinearStops& l) const {
            if (!l.stops || l.stops->empty()) return t;
            const auto& stops = *l.stops;
            // Finds the first stop beyond t, so of several stops placed at t the last one counts:
            // outputs 0.2 and 0.8 both at input 0.5 give 0.8.
            auto it = std::upper_bound(stops.begin(), stops.end(), t,
                                       [](float v, const LinearStop& s) { return v < s.input; });
            std::size_t p = static_cast<std::size_t>(it - stops.begin());
            if (p == 0) return stops.front().output;
            if (p == stops.size()) return stops.back().output;
            const LinearStop& a = stops[p - 1];
            const LinearStop& b = stops[p];
            if (a.input == b.input) return b.output;
            return a.output + (b.output - a.output) * (t - a.input) / (b.input - a.input);
        }
        // The callback's result is returned unclamped, unlike the Bezier kinds.
        float operator()(const Custom& c) const { return c.function ? (*c.function)(t) : t; }
    };
    return std::visit(Visitor{t}, value_);
}

}  // namespace motion
