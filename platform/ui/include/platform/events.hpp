/*
 * Plain values describing pointer, wheel and key input, passed by const reference to listeners
 * such as those of Div. A click carries both its press and its release.
 */
#pragma once

// Input events as the window dispatches them.

#include <optional>

#include "platform/geometry.hpp"
#include "platform/keystroke.hpp"

namespace platform {

enum class MouseButton { left, right, middle, back, forward };
enum class DispatchPhase { capture, bubble };

struct MouseDownEvent {
    MouseButton button = MouseButton::left;
    Point position;
    Modifiers modifiers;
    int click_count = 1;
};

struct MouseUpEvent {
    MouseButton button = MouseButton::left;
    Point position;
    Modifiers modifiers;
    int click_count = 1;
};

struct MouseMoveEvent {
    Point position;
    // Empty when the pointer moves with no button held.
    std::optional<MouseButton> pressed_button;
    Modifiers modifiers;
};

// Wheels report lines, touchpads pixels.
struct ScrollDelta {
    Point delta;
    bool lines = false;
    // A line delta of 3 at a line_height of 20 gives 60 pixels; a pixel delta comes back
    // unchanged.
    Point pixels(float line_height) const { return lines ? Point{delta.x * line_height, delta.y * line_height} : delta; }
};

struct ScrollWheelEvent {
    Point position;
    ScrollDelta delta;
    Modifiers modifiers;
};

struct ClickEvent {
    MouseDownEvent down;
    MouseUpEvent up;
};

struct KeyDownEvent {
    Keystroke keystroke;
    bool is_held = false;
};

}  // namespace platform
