#pragma once

// SDL key events as keystrokes in the binding text form. Shifted symbols are
// keys of their own ("^", not "shift-6"), letters keep shift and type their
// capital; Super is the `cmd` modifier. The shifted symbols follow the US
// layout, since SDL key-down events carry only the unshifted key: this is
// the fallback where the keyboard layout cannot be read (keyboard_layout.hpp).

#include <SDL2/SDL.h>

#include <optional>

#include "platform/keystroke.hpp"

namespace platform {

Modifiers modifiers_from_sdl(Uint16 mod);
// None for a modifier key pressed on its own and for keys without a name.
std::optional<Keystroke> keystroke_from_sdl(SDL_Keycode sym, Uint16 mod);

}  // namespace platform
