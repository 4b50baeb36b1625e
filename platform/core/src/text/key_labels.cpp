/*
 * Turns keystroke text into labels for display. chord_label cuts the text at white space and gives
 * each part to single_key_label, which sorts its dash-separated pieces into modifiers and a main
 * key. A command modifier is translated by read_command_key before key_label writes the modifiers
 * in a fixed order, followed by the name from main_key_label.
 */
#include "platform/key_labels.hpp"

#include "platform/command_key.hpp"
#include "platform/unicode.hpp"

namespace platform {

std::string main_key_label(std::string_view key) {
    struct Name {
        std::string_view key;
        std::string_view shown;
    };
    static constexpr Name names[] = {
        {"up", "Up"},           {"down", "Down"},         {"left", "Left"},     {"right", "Right"},
        {"enter", "Enter"},     {"tab", "Tab"},           {"space", "Space"},   {"escape", "Esc"},
        {"delete", "Delete"},   {"backspace", "Backspace"}, {"home", "Home"},   {"end", "End"},
        {"pageup", "Page Up"},  {"pagedown", "Page Down"}, {"insert", "Insert"},
    };
    for (const Name& n : names)
        if (n.key == key) return std::string(n.shown);
    if (key.empty()) return {};
    // One character: its capital (a multi-character name keeps its rest).
    const unicode::Decoded first = unicode::decode_at(key, 0);
    // Upper-casing works on text, not on one code point, since a capital can be longer: "ß" gives
    // "SS".
    if (first.length >= key.size()) return unicode::to_upper(key);
    // Only the first character changes, so "f12" becomes "F12".
    return unicode::to_upper(key.substr(0, first.length)) + std::string(key.substr(first.length));
}

std::string key_label(const KeyLabelModifiers& modifiers, std::string_view key) {
    std::string out;
    auto add = [&](std::string_view part) {
        if (!out.empty()) out += '+';
        out += part;
    };
    if (modifiers.control) add("Ctrl");
    if (modifiers.shift) add("Shift");
    if (modifiers.alt) add("Alt");
    if (modifiers.super) add("Super");
    // Without a main key the label is the modifiers alone, such as "Ctrl+Shift", with no trailing
    // plus.
    if (const std::string name = main_key_label(key); !name.empty()) add(name);
    return out;
}

std::string single_key_label(std::string_view keystroke) {
    KeyLabelModifiers modifiers;
    bool command = false;
    std::string_view key;
    std::size_t start = 0;
    for (;;) {
        // For "cmd--" the first dash is at 3 and start becomes 4; the next dash is at 4 and ends
        // the text, so it is the key.
        const std::size_t dash = keystroke.find('-', start);
        // A dash right after a separating one is the minus key ("cmd--").
        if (dash == start && start > 0 && dash + 1 == keystroke.size()) {
            key = "-";
            break;
        }
        const std::string_view piece = keystroke.substr(start, dash == std::string_view::npos ? dash : dash - start);
        if (piece == "ctrl") modifiers.control = true;
        else if (piece == "alt") modifiers.alt = true;
        else if (piece == "shift") modifiers.shift = true;
        else if (piece == "cmd" || piece == "secondary" || piece == "platform") command = true;
        else if (piece == "super" || piece == "win") modifiers.super = true;
        else key = piece;  // the last key piece wins
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    // A lone "-" has no separating dash before it, so the loop reads it as two empty pieces and
    // the key is set here.
    if (keystroke == "-") key = "-";
    std::string lowered(key);
    // A capital stands for Shift and the letter ("D" is Shift+D, not "d").
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
        modifiers.shift = true;
        lowered = unicode::ascii_lower(key);
    }
    // Runs after the capital has set shift, because the reading depends on the modifiers. "cmd-up"
    // becomes "Ctrl+Home" and "cmd-s" becomes "Ctrl+Alt+S"; super is passed through unchanged.
    if (command) {
        const CommandKeyReading r = read_command_key(modifiers.control, modifiers.alt, modifiers.shift, lowered);
        modifiers.control = r.control;
        modifiers.alt = r.alt;
        modifiers.shift = r.shift;
        lowered = r.key;
    }
    return key_label(modifiers, lowered);
}

std::string chord_label(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    // Also reports the character's length, which both loops below use to step.
    auto space_at = [&](std::size_t at, std::size_t& length) {
        const unicode::Decoded d = unicode::decode_at(text, at);
        length = d.length;
        return unicode::is_white_space(d.code_point);
    };
    while (i < text.size()) {
        std::size_t length = 0;
        if (space_at(i, length)) {
            i += length;
            continue;
        }
        // The character at i is not white space, so the part is never empty and i moves forward.
        std::size_t end = i;
        while (end < text.size() && !space_at(end, length)) end += length;
        const std::string label = single_key_label(text.substr(i, end - i));
        // "ctrl-k ctrl-s" gives "Ctrl+K Ctrl+S"; a part without a label adds no stray space.
        if (!label.empty()) {
            if (!out.empty()) out += ' ';
            out += label;
        }
        i = end;
    }
    return out;
}

}  // namespace platform
