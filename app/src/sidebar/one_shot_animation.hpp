#pragma once
// A one-shot animation of a rebuilt element: from the frame an element is
// first drawn under its id, `apply(div, eased_progress)` shapes it for every
// frame until the duration has passed; drawn on under the same id it rests
// at progress 1. A new id (the sidebar puts the direction in it) plays anew.
// Frames are asked for only while it runs. UI thread only.
#include <chrono>
#include <functional>

#include "platform/div.hpp"
#include "platform/element.hpp"

namespace quorvel {

// The sidebar's easing: cubic-bezier(0.2, 0, 0, 1).
float sidebar_ease(float t);

using AnimationApply = std::function<void(platform::Div& element, float eased_progress)>;

platform::AnyElement animate_once(platform::ElementId id, std::chrono::milliseconds duration, platform::Div element,
                                  AnimationApply apply);

}  // namespace quorvel
