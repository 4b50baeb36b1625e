/*
 * Drives animations from element code by keeping their state in the window between frames. The
 * helpers read the app clock, fetch state under a key built from the element path and id, work out
 * the current value and ask for another frame while motion remains. A value therefore advances
 * because the helper is called again on the next frame. apply_effect does the same for a wrapped
 * div by changing its style before layout.
 */
#include "base/motion_element.hpp"

#include "platform/window.hpp"

#include <algorithm>
#include <memory>

namespace motion {

using platform::AnyElement;
using platform::App;
using platform::Window;

// The name lets one element id carry several independent transitions, and the path separates equal
// ids in different places.
std::string TransitionId::state_key(const Window& window) const {
    return window.element_path() + "/" + id.key() + "/s:" + name + "/s:__base-transition-state";
}

TransitionValue transition_with_status(const TransitionId& id, const Transition& transition, Window& window, App& app,
                                       float target) {
    Instant now = app.clock().now();
    // New state starts at rest on the target, so the first call returns the target and a later
    // change of target starts the motion.
    auto& state = window.element_state_at<TransitionState>(
        id.state_key(window), [&] { return TransitionState::at_rest(transition, now, target); });
    AnimationStep step = advance_transition(state, transition, now, target, app.reduced_motion());
    if (step.request_frame) window.request_animation_frame();
    return {step.status, step.value};
}

float spring(const TransitionId& id, const Spring& s, Window& window, App& app, float target) {
    Instant now = app.clock().now();
    auto& state =
        window.element_state_at<SpringState>(id.state_key(window), [&] { return SpringState::at_rest(now, target); });
    SpringStep step = advance_spring(state, s, now, target, app.reduced_motion());
    if (step.request_frame) window.request_animation_frame();
    return step.value;
}

namespace {
struct RepeatStart {
    Instant start;
};
}  // namespace

float repeating_progress(const TransitionId& id, Duration period, Window& window, App& app) {
    Instant now = app.clock().now();
    // Fetched before the early return, so the start time is recorded even while reduced motion
    // holds the progress at 0.
    auto& start = window.element_state_at<RepeatStart>(id.state_key(window) + "/repeat", [&] { return RepeatStart{now}; });
    if (period.count() <= 0 || app.reduced_motion()) return 0;
    window.request_animation_frame();
    auto elapsed = std::chrono::duration_cast<Duration>(now - start.start).count();
    if (elapsed <= 0) return 0;
    // An elapsed 2300 with a period of 1000 leaves 300, which gives 0.3.
    return static_cast<float>(elapsed % period.count()) / static_cast<float>(period.count());
}

namespace {

struct EffectStart {
    Instant start;
};

// Applies the effect during request_layout, since position and width have to be in the style
// before the div computes its layout. The later passes go straight to the div.
class EffectElement final : public platform::Element {
public:
    EffectElement(EffectTransition effect, platform::Div element, platform::ElementId id)
        : effect_(std::move(effect)), element_(std::move(element)), id_(std::move(id)) {}

    platform::LayoutId request_layout(Window& window, App& app) override {
        Instant now = app.clock().now();
        auto& start = window.element_state_at<EffectStart>(window.element_path() + "/" + id_.key() + "/effect",
                                                           [&] { return EffectStart{now}; });
        // Stays 1 for a zero duration or reduced motion, which shows the end state at once and
        // requests no frame.
        float p = 1;
        if (effect_.duration.count() > 0 && !app.reduced_motion()) {
            auto elapsed = std::chrono::duration_cast<Duration>(now - start.start);
            p = std::clamp(static_cast<float>(elapsed.count()) / static_cast<float>(effect_.duration.count()), 0.0f, 1.0f);
        }
        // The easing is bypassed at the end, so the effect finishes at 1 even if the function
        // returns something else there.
        float eased = p >= 1 ? 1.0f : (effect_.easing ? effect_.easing(p) : p);
        EffectValues v = effect_.values_at(eased);
        auto& s = element_.style();
        // Properties that no effect supplies keep the value the div already had.
        if (v.top) s.top = platform::px(*v.top);
        if (v.left) s.left = platform::px(*v.left);
        if (v.opacity) s.opacity = *v.opacity;
        if (v.width) s.width = platform::px(*v.width);
        if (p < 1) window.request_animation_frame();
        return child_layout(window, app);
    }
    void prepaint(platform::Bounds bounds, Window& window, App& app) override { element_.prepaint(bounds, window, app); }
    void paint(platform::Bounds bounds, Window& window, App& app) override { element_.paint(bounds, window, app); }

private:
    platform::LayoutId child_layout(Window& window, App& app) { return element_.request_layout(window, app); }

    EffectTransition effect_;
    platform::Div element_;
    platform::ElementId id_;
};

}  // namespace

AnyElement apply_effect(const EffectTransition& effect, platform::Div element, const platform::ElementId& id) {
    return AnyElement(std::make_unique<EffectElement>(effect, std::move(element), id));
}

}  // namespace motion
