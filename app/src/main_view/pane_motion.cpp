/*
 * Wraps an element in a one-shot animation that drives its opacity, and for sliding its width too.
 * Both wrappers turn the animation's progress into a share of openness, so opening and closing run
 * the same linear curve in opposite directions. The caller supplies the phase and the duration.
 */
#include "main_view/pane_motion.hpp"

#include <string>

#include "motion/one_shot_animation.hpp"

namespace quorvel {

namespace {

// The user's animations setting decides; reduced motion has no say here.
constexpr OneShotCurve linear_always{linear_ease, true};

// The phase is part of the id, so the same name with a new phase is a different element id.
platform::ElementId motion_id(const char* name, std::uint64_t phase) {
    return platform::ElementId(std::string(name), static_cast<std::size_t>(phase));
}

}  // namespace

// Phase 0 takes no time unless the pane is closing; a closing pane gets the full duration in any
// phase.
std::chrono::milliseconds pane_motion(std::uint64_t phase, bool closing, std::chrono::milliseconds duration) {
    return phase == 0 && !closing ? std::chrono::milliseconds{0} : duration;
}

float openness(bool closing, float progress) { return closing ? 1 - progress : progress; }

platform::AnyElement sliding(platform::Div wrapper, const char* name, std::uint64_t phase, bool closing,
                             std::chrono::milliseconds duration, float full_width) {
    return animate_once(motion_id(name, phase), duration, std::move(wrapper),
                        [closing, full_width](platform::Div& d, float p) {
                            float t = openness(closing, p);
                            // With a full width of 300, closing at progress 0.25 gives openness
                            // 0.75: 225 pixels wide at opacity 0.75.
                            d.style().width = platform::px(full_width * t);
                            d.style().opacity = t;
                        }, linear_always);
}

platform::AnyElement fading(platform::Div element, const char* name, std::uint64_t phase, bool fade_in,
                            std::chrono::milliseconds duration) {
    // Fading in is the opening direction, hence the negation: openness expects a closing flag.
    return animate_once(motion_id(name, phase), duration, std::move(element),
                        [fade_in](platform::Div& d, float p) { d.style().opacity = openness(!fade_in, p); },
                        linear_always);
}

}  // namespace quorvel
