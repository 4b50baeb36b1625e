#pragma once
// What the keymap notation's command modifier (`cmd`, also written
// `secondary` or `platform`) stands for on Linux.
//
// GNOME and KDE Plasma keep most Super chords for themselves (Super+V, A, S,
// N, O, 1, L, the Super arrows…), and the Ctrl and Alt chords belong to the
// Emacs keys, so `cmd` with a letter, digit or symbol is read as Ctrl+Alt,
// which neither desktop takes for those keys. The command chords with arrows,
// Backspace and Delete are the Mac's ways of moving by line and document; on
// Linux they read as the keys every Linux text field has for the same move
// ("cmd-left" is Home, "cmd-up" Ctrl+Home, "cmd-alt-up" Ctrl+Shift+Up), since
// Ctrl+Alt with those keys switches workspaces or logs out. The Super key
// itself is written `super` (or `win`). Pure function of its arguments; any
// thread.

#include <string>
#include <string_view>

namespace platform {

struct CommandKeyReading {
    bool control = false;
    bool alt = false;
    bool shift = false;
    std::string key;
};

// `key` written with the command modifier and the given other modifiers
// ("ctrl-cmd-space": control true, key "space") as the keystroke it stands
// for. `key` is the lower-case key name of the notation.
CommandKeyReading read_command_key(bool control, bool alt, bool shift, std::string_view key);

}  // namespace platform
