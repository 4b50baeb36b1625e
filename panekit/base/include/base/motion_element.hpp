#pragma once
// Motion on rebuilt elements: the state of a transition or a spring is kept
// in the window under the caller's element id and a name, each call advances
// it for the frame being built, and a running animation asks the window for
// the next frame (nothing owns a timer, so a resting animation costs nothing).

#include "base/motion.hpp"
#include "platform/div.hpp"

#include <string>
#include <string_view>

namespace motion {

// The caller's element id and a name; the state sits under both.
struct TransitionId {
    platform::ElementId id;
    std::string name;
    // The window key of the state, under the path being drawn.
    std::string state_key(const platform::Window& window) const;
};

struct TransitionValue {
    TransitionStatus status;
    float value;
};

// The value of a timed transition towards `target` for this frame.
TransitionValue transition_with_status(const TransitionId& id, const Transition& transition, platform::Window& window,
                                       platform::App& app, float target);

// The value of a spring towards `target` for this frame.
float spring(const TransitionId& id, const Spring& spring, platform::Window& window, platform::App& app, float target);

// The progress (0 to 1) through the current turn of an animation that
// repeats every `period` for as long as it is drawn, counted from the frame
// it was first drawn under `id`. While drawn it asks for the next frame; a
// zero period, or motion switched off, holds it at 0.
float repeating_progress(const TransitionId& id, Duration period, platform::Window& window, platform::App& app);

// Wraps `element` in a one-shot enter animation keyed by `id`: from the
// frame it is first drawn the effects are written into its style until the
// duration has passed; it does not repeat while the element stays.
platform::AnyElement apply_effect(const EffectTransition& effect, platform::Div element, const platform::ElementId& id);

}  // namespace motion
