/*
 * Plays a timed change of an element's style once. animate_once wraps a Div in an element that
 * works out its progress at each layout, passes it through the curve and lets the caller's
 * function restyle the Div before it is laid out. The start time lives in the window's element
 * state, not in the wrapper, so a wrapper rebuilt on the next render carries on where the last one
 * was.
 */
#include "motion/one_shot_animation.hpp"

#include <algorithm>
#include <memory>

#include "base/motion.hpp"
#include "platform/app.hpp"
#include "platform/window.hpp"

namespace quorvel {

float sidebar_ease(float t) {
    static const auto curve = animation::cubic_bezier(0.2f, 0, 0, 1);
    return curve(t);
}

float linear_ease(float t) { return t; }

float standard_ease(float t) {
    static const auto curve = animation::cubic_bezier(0.25f, 0.1f, 0.25f, 1);
    return curve(t);
}

namespace {

struct AnimationStart {
    motion::Instant start;
};

class OneShot final : public platform::Element {
public:
    OneShot(platform::ElementId id, std::chrono::milliseconds duration, platform::Div element, AnimationApply apply,
            OneShotCurve curve)
        : id_(std::move(id)), duration_(duration), element_(std::move(element)), apply_(std::move(apply)), curve_(curve) {}

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override {
        auto now = app.clock().now();
        // The start is stored under the element's path and id; another id under the same path has
        // its own start.
        auto& start = window.element_state_at<AnimationStart>(window.element_path() + "/" + id_.key() + "/once",
                                                              [&] { return AnimationStart{now}; });
        // With no duration, or with reduced motion and a curve not marked `always`, the end state
        // shows at once.
        float p = 1;
        if (duration_.count() > 0 && (curve_.always || !app.reduced_motion())) {
            auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start.start).count();
            auto total = std::chrono::duration_cast<std::chrono::nanoseconds>(duration_).count();
            // 30 ms into a motion of 120 ms gives 0.25; later frames stay at 1.
            p = std::clamp(static_cast<float>(elapsed) / static_cast<float>(total), 0.0f, 1.0f);
        }
        // The end is passed as exactly 1 without asking the curve, so rounding cannot leave the
        // element short of its place.
        apply_(element_, p >= 1 ? 1.0f : curve_.ease(p));
        // Frames are requested only until the motion is over.
        if (p < 1) window.request_animation_frame();
        return element_.request_layout(window, app);
    }
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override {
        element_.prepaint(bounds, window, app);
    }
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override {
        element_.paint(bounds, window, app);
    }

private:
    platform::ElementId id_;
    std::chrono::milliseconds duration_;
    platform::Div element_;
    AnimationApply apply_;
    OneShotCurve curve_;
};

}  // namespace

platform::AnyElement animate_once(platform::ElementId id, std::chrono::milliseconds duration, platform::Div element,
                                  AnimationApply apply, OneShotCurve curve) {
    return platform::AnyElement(
        std::make_unique<OneShot>(std::move(id), duration, std::move(element), std::move(apply), curve));
}

}  // namespace quorvel
