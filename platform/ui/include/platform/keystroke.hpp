#pragma once

// Keystrokes in the key-binding text form: modifiers and key joined by "-"
// ("ctrl-shift-a", "cmd-s", "alt-enter"), keystrokes of a chord separated by
// one blank ("ctrl-c ctrl-x p"). `cmd`, `platform` and `secondary` name the
// command modifier, read as platform/command_key.hpp says ("cmd-s" is
// Ctrl+Alt+S, "cmd-left" Home); `super` and `win` name the Super key.
// A capital letter stands for shift and the letter
// ("D" = "shift-d"); other shifted symbols ("^", "<") are keys of their own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace platform {

struct Modifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool platform = false;  // Super
    bool function = false;

    bool any() const { return control || alt || shift || platform || function; }
    // Control, alt, Super or fn: the keystroke is a command, not typing.
    bool is_command() const { return control || alt || platform || function; }
    bool operator==(const Modifiers&) const = default;
};

struct Keystroke {
    Modifiers modifiers;
    std::string key;                      // lower-case name: "a", "enter", "f5", "^"
    std::optional<std::string> key_char;  // the text the keystroke types, when it types

    // "Unknown modifier" / "Empty keystroke" errors name the source text.
    static Result<Keystroke> parse(std::string_view text);
    std::string to_string() const;  // "ctrl-alt-shift-super-fn-key"
    // Same key and modifiers (what a binding compares).
    bool same_key(const Keystroke& o) const { return key == o.key && modifiers == o.modifiers; }
    bool operator==(const Keystroke& o) const { return same_key(o); }
};

// Splits a chord at blanks and parses each keystroke.
Result<std::vector<Keystroke>> parse_keystrokes(std::string_view text);
std::string keystrokes_to_string(const std::vector<Keystroke>& keys);

}  // namespace platform
