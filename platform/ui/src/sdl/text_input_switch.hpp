#pragma once

// When the backend's text input (keyboard layouts, dead keys, input methods)
// is on: only while the window has the keyboard focus and its focused input
// accepts text and is not masked. Kept apart from SDL so the rule can be
// tested without a display.

#include <functional>

#include "platform/input_handler.hpp"

namespace platform {

bool wants_text_input(InputHandler* focused, bool window_has_focus);

// Calls `start` or `stop` only when the wanted state changes.
class TextInputSwitch {
public:
    TextInputSwitch(std::function<void()> start, std::function<void()> stop)
        : start_(std::move(start)), stop_(std::move(stop)) {}
    void set(bool want);
    bool on() const { return on_; }

private:
    std::function<void()> start_, stop_;
    bool on_ = false;
};

}  // namespace platform
