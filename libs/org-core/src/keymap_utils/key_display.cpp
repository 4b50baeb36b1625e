// Keystrokes as the keymap page and the menus show them.
#include "org_core/keymap_utils.hpp"

#include "platform/unicode.hpp"

namespace keymap_utils {

namespace unicode = platform::unicode;

std::string format_main_key(std::string_view name) {
    struct Symbol {
        std::string_view name;
        std::string_view shown;
    };
    static constexpr Symbol symbols[] = {
        {"up", "↑"},    {"down", "↓"}, {"left", "←"},   {"right", "→"},  {"enter", "↩"},
        {"tab", "⇥"},   {"space", "␣"}, {"escape", "⎋"}, {"delete", "⌦"}, {"backspace", "⌫"},
    };
    for (const Symbol& s : symbols) {
        if (s.name == name) return std::string(s.shown);
    }
    return unicode::to_upper(name);
}

std::string format_single_key(std::string_view keystroke) {
    std::string modifiers;
    std::string key;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dash = keystroke.find('-', start);
        const std::string_view piece = keystroke.substr(start, dash == std::string_view::npos ? dash : dash - start);
        if (piece == "ctrl") modifiers += "⌃";
        else if (piece == "alt") modifiers += "⌥";
        else if (piece == "shift") modifiers += "⇧";
        else if (piece == "cmd") modifiers += "⌘";
        else key = format_main_key(piece);  // the last key piece wins
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    return modifiers + key;
}

std::string format_key_display(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Skip a run of white space, then take the piece up to the next one.
        auto is_space_at = [&](std::size_t at, std::size_t& length) {
            const unicode::Decoded d = unicode::decode_at(text, at);
            length = d.length;
            return unicode::is_white_space(d.code_point);
        };
        std::size_t length = 0;
        if (is_space_at(i, length)) {
            i += length;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !is_space_at(end, length)) end += length;
        if (!out.empty()) out += "  ";
        out += format_single_key(text.substr(i, end - i));
        i = end;
    }
    return out;
}

}  // namespace keymap_utils
