/*
 * Converts between text such as "ctrl-shift-a" and Keystroke values, singly or as sequences
 * separated by spaces. Parsing takes the modifiers off the front, then settles the key and the
 * character it types, and applies the command modifier last because its meaning depends on the
 * key. A sequence fails as a whole at its first bad keystroke.
 */
#include "platform/keystroke.hpp"

#include <cctype>

#include "platform/command_key.hpp"
#include "platform/unicode.hpp"

namespace platform {

namespace {

// Keys whose names the bindings write; anything else must be a single character.
bool is_named_key(std::string_view k) {
    static const char* const names[] = {"enter", "escape", "tab", "backspace", "delete", "insert", "space", "left",
                                        "right", "up", "down", "home", "end", "pageup", "pagedown", "menu"};
    for (auto* n : names)
        if (k == n) return true;
    // Function keys f1 to f35. At most two digits get through, so the conversion below cannot
    // overflow; "f0" and "f36" are refused.
    if (k.size() >= 2 && k.size() <= 3 && k[0] == 'f') {
        for (std::size_t i = 1; i < k.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(k[i]))) return false;
        int n = std::stoi(std::string(k.substr(1)));
        return n >= 1 && n <= 35;
    }
    return false;
}

}  // namespace

Result<Keystroke> Keystroke::parse(std::string_view text) {
    if (text.empty()) return Error("Empty keystroke");
    Keystroke ks;
    bool command = false;
    std::string_view rest = text;
    // Modifiers are every "-"-terminated part; a trailing "-" after a "-" is the minus key.
    for (;;) {
        auto dash = rest.find('-');
        // A dash in front is the key itself: "ctrl--" loses "ctrl-" and leaves "-".
        if (dash == std::string_view::npos || dash == 0) break;
        if (dash + 1 == rest.size()) {
            // "ctrl-": a dangling modifier.
            return Error("Invalid keystroke \"" + std::string(text) + "\": no key after \"" + std::string(rest) + "\"");
        }
        auto part = unicode::ascii_lower(rest.substr(0, dash));
        // Modifier names ignore case and may come in any order. The command names only raise a
        // flag for read_command, whereas "super" and "win" set the platform modifier directly.
        if (part == "ctrl" || part == "control") ks.modifiers.control = true;
        else if (part == "alt" || part == "option") ks.modifiers.alt = true;
        else if (part == "shift") ks.modifiers.shift = true;
        else if (part == "cmd" || part == "platform" || part == "secondary") command = true;
        else if (part == "super" || part == "win") ks.modifiers.platform = true;
        else if (part == "fn") ks.modifiers.function = true;
        else return Error("Invalid keystroke \"" + std::string(text) + "\": unknown modifier \"" + part + "\"");
        rest = rest.substr(dash + 1);
    }
    if (rest.empty()) return Error("Invalid keystroke \"" + std::string(text) + "\": no key");
    // The command modifier is read once the key is known: with some keys it
    // stands for another key (command_key.hpp).
    auto read_command = [&] {
        if (!command) return;
        Modifiers& m = ks.modifiers;
        CommandKeyReading r = read_command_key(m.control, m.alt, m.shift, ks.key);
        m.control = r.control;
        m.alt = r.alt;
        m.shift = r.shift;
        // The character belonged to the key that was written, so it is dropped when another key
        // takes its place.
        if (r.key != ks.key) ks.key_char.reset();
        ks.key = std::move(r.key);
    };
    auto lowered = unicode::ascii_lower(rest);
    if (is_named_key(lowered)) {
        ks.key = lowered;
        read_command();
        // Tested after read_command, which may have changed both the key and the modifiers.
        if (ks.key == "space" && !ks.modifiers.is_command()) ks.key_char = " ";
        return ks;
    }
    // Counts characters and not bytes, so a letter of several UTF-8 bytes is accepted as one key.
    if (unicode::char_count(rest) != 1)
        return Error("Invalid keystroke \"" + std::string(text) + "\": unknown key \"" + std::string(rest) + "\"");
    // "A" gives the same keystroke as "shift-a": key "a", shift held, character "A".
    if (rest.size() == 1 && std::isupper(static_cast<unsigned char>(rest[0]))) {
        ks.modifiers.shift = true;
        ks.key = lowered;
        ks.key_char = std::string(rest);
    } else {
        ks.key = std::string(rest);
        std::string typed = ks.key;
        // Only ASCII letters get a shifted character here. What shift-6 types depends on the
        // keyboard layout, so its character stays "6".
        if (ks.modifiers.shift && typed.size() == 1 && std::islower(static_cast<unsigned char>(typed[0])))
            typed = unicode::ascii_upper(typed);
        ks.key_char = typed;
    }
    read_command();
    return ks;
}

// Modifiers come out in a fixed order whatever order they were written in, so "shift-ctrl-a"
// prints as "ctrl-shift-a". The typed character is not written.
std::string Keystroke::to_string() const {
    std::string out;
    if (modifiers.control) out += "ctrl-";
    if (modifiers.alt) out += "alt-";
    if (modifiers.shift) out += "shift-";
    if (modifiers.platform) out += "super-";
    if (modifiers.function) out += "fn-";
    return out + key;
}

Result<std::vector<Keystroke>> parse_keystrokes(std::string_view text) {
    std::vector<Keystroke> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // Spaces only separate keystrokes, so the space key has to be written as "space".
        auto end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        auto ks = Keystroke::parse(text.substr(i, end - i));
        if (!ks) return ks.error();
        out.push_back(std::move(ks).value());
        i = end;
    }
    if (out.empty()) return Error("Empty keystroke");
    return out;
}

std::string keystrokes_to_string(const std::vector<Keystroke>& keys) {
    std::string out;
    for (auto& k : keys) {
        if (!out.empty()) out += ' ';
        out += k.to_string();
    }
    return out;
}

}  // namespace platform
