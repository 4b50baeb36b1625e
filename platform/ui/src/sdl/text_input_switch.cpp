/*
 * Decides whether text input is wanted and records each change before its callback runs, so a
 * nested call with the same value returns at once.
 */
#include "sdl/text_input_switch.hpp"

namespace platform {

bool wants_text_input(InputHandler* focused, bool window_has_focus) {
    return window_has_focus && focused && focused->accepts_text_input() && !focused->is_masked();
}

void TextInputSwitch::set(bool want) {
    if (want == on_) return;
    on_ = want;
    if (want) {
        if (start_) start_();
    } else if (stop_) {
        stop_();
    }
}

}  // namespace platform
