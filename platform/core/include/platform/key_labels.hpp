#pragma once
// Keystrokes as a Linux desktop's menus and preference pages write them.
// The input is the keymap's own notation ("ctrl-shift-p", "cmd-1",
// "ctrl-x ctrl-s"), where `cmd` is read as platform/command_key.hpp says;
// the output names each modifier in words and joins them with "+":
// "Ctrl+Shift+P", "Ctrl+Alt+1", "Ctrl+X Ctrl+S".

#include <string>
#include <string_view>

namespace platform {

struct KeyLabelModifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
};

// The modifiers in the fixed order Ctrl, Shift, Alt, Super, then the key:
// "Ctrl+Shift+P", "Alt+Left", "Super+,"; a key alone is just its name.
std::string key_label(const KeyLabelModifiers& modifiers, std::string_view key);

// One keystroke of the keymap's notation, split at its dashes: "cmd-shift-s" →
// "Ctrl+Shift+Alt+S", "cmd--" → "Ctrl+Alt+-", "cmd-up" → "Ctrl+Home", "D" →
// "Shift+D". The last piece is the key.
std::string single_key_label(std::string_view keystroke);

// A chord: its keystrokes (separated by any white space) labelled and joined
// by one blank, "ctrl-c ctrl-x p" → "Ctrl+C Ctrl+X P".
std::string chord_label(std::string_view keystrokes);

// A key's name: "left" → "Left", "pagedown" → "Page Down", "escape" → "Esc",
// "f5" → "F5"; a single character is upper-cased ("é" → "É").
std::string main_key_label(std::string_view key);

}  // namespace platform
