#pragma once
// A one-shot animation of a rebuilt element: from the frame an element is
// first drawn under its id, `apply(div, eased_progress)` shapes it for every
// frame until the duration has passed; drawn on under the same id it rests
// at progress 1. A new id (the sidebar puts the direction in it) plays anew.
// Frames are asked for only while it runs. It plays on the sidebar's curve
// and rests at its end when the application asks for reduced motion, unless
// the caller's `OneShotCurve` says otherwise. UI thread only.
#include <chrono>
#include <functional>

#include "platform/div.hpp"
#include "platform/element.hpp"

namespace quorvel {

// The sidebar's easing: cubic-bezier(0.2, 0, 0, 1).
float sidebar_ease(float t);

using AnimationApply = std::function<void(platform::Div& element, float eased_progress)>;

struct OneShotCurve {
    float (*ease)(float) = sidebar_ease;
    // Plays even when the application asks for reduced motion.
    bool always = false;
};

// t itself: the progress as it is.
float linear_ease(float t);
// The standard ease: cubic-bezier(0.25, 0.1, 0.25, 1).
float standard_ease(float t);

platform::AnyElement animate_once(platform::ElementId id, std::chrono::milliseconds duration, platform::Div element,
                                  AnimationApply apply, OneShotCurve curve = {});

}  // namespace quorvel
