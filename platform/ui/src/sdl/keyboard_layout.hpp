#pragma once

// The keystrokes of SDL key-down events, read with the keyboard layout the X
// server has active. SDL's key-down carries only the unshifted key, so the
// raw X key event of each press is kept: SDL sends it as a window-manager
// event just before the key-down of the same press, and it is translated
// with the X server's keymap (read again after the server's keyboard
// mapping changes, as `setxkbmap` does).
//
// A key-down without its raw event is one the input method filtered (a dead
// key, a key of a composition): what it makes arrives as text, so it gives
// no keystroke, unless Control or Super is held (an input method that filters
// every key must not take the chords). Where there is no X11 or no XKB, keys
// follow SDL's key codes and the US table of `keystroke_from_sdl`; that is
// logged once.
//
// UI thread only, like the SDL event loop that feeds it.

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/keystroke.hpp"
#include "sdl/xkb_keystroke.hpp"

namespace platform {

class KeyboardLayout {
public:
    // Reads no keymap until `attach`.
    KeyboardLayout();
    // A fixed keymap, never read again.
    explicit KeyboardLayout(XkbKeymap keymap);
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // Reads the keymap of the X display `window` is on, and asks SDL for raw
    // X events. Only the first call with a window does anything; later
    // windows are on the same display.
    void attach(SDL_Window* window);
    // Every SDL_SYSWMEVENT goes here.
    void observe(const SDL_SysWMmsg& message);
    // The keystroke of a key-down. None for modifier keys, dead keys, keys
    // the input method took and keys without a name or character.
    std::optional<Keystroke> keystroke(const SDL_Keysym& key);

    // Whether keys are read with the X server's layout.
    bool reads_layout() const;

    // The raw press remembered for the next key-down (what `observe` keeps
    // of an X key press): keycode and core modifier state.
    void remember_press(std::uint32_t keycode, std::uint32_t state);
    // The keyboard mapping changed: the keymap is read again before the next key.
    void mapping_changed();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
