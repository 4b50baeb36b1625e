/*
 * Turns an SDL key code and modifier mask into a keystroke: the key a binding names and, for keys
 * that type something, the text they produce. The code is tried against named keys, function keys,
 * the keypad, letters, other ASCII symbols and finally characters beyond ASCII, and the first
 * match wins. A code that matches none of these yields no keystroke.
 */
#include "sdl/key_translation.hpp"

#include <string>

#include "platform/unicode.hpp"

namespace platform {

namespace {

const char* named_key(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_RETURN2: return "enter";
        case SDLK_ESCAPE: return "escape";
        case SDLK_TAB: return "tab";
        case SDLK_BACKSPACE: return "backspace";
        case SDLK_DELETE: return "delete";
        case SDLK_INSERT: return "insert";
        case SDLK_SPACE: return "space";
        case SDLK_LEFT: return "left";
        case SDLK_RIGHT: return "right";
        case SDLK_UP: return "up";
        case SDLK_DOWN: return "down";
        case SDLK_HOME: return "home";
        case SDLK_END: return "end";
        case SDLK_PAGEUP: return "pageup";
        case SDLK_PAGEDOWN: return "pagedown";
        case SDLK_APPLICATION: case SDLK_MENU: return "menu";
        default: return nullptr;
    }
}

// The two strings are parallel, so a character's index in the first finds its partner in the
// second: '6' is at index 6, where the second holds '^'. Returns 0 for a character without a
// partner, letters included.
char shifted_symbol(char c) {
    static const char* const plain = "`1234567890-=[]\\;',./";
    static const char* const shifted = "~!@#$%^&*()_+{}|:\"<>?";
    for (int i = 0; plain[i]; ++i)
        if (plain[i] == c) return shifted[i];
    return 0;
}

char keypad_char(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_KP_0: return '0'; case SDLK_KP_1: return '1'; case SDLK_KP_2: return '2';
        case SDLK_KP_3: return '3'; case SDLK_KP_4: return '4'; case SDLK_KP_5: return '5';
        case SDLK_KP_6: return '6'; case SDLK_KP_7: return '7'; case SDLK_KP_8: return '8';
        case SDLK_KP_9: return '9'; case SDLK_KP_PERIOD: return '.'; case SDLK_KP_DIVIDE: return '/';
        case SDLK_KP_MULTIPLY: return '*'; case SDLK_KP_MINUS: return '-'; case SDLK_KP_PLUS: return '+';
        case SDLK_KP_EQUALS: return '=';
        default: return 0;
    }
}

}  // namespace

Modifiers modifiers_from_sdl(Uint16 mod) {
    Modifiers m;
    m.control = (mod & KMOD_CTRL) != 0;
    m.alt = (mod & KMOD_ALT) != 0;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.platform = (mod & KMOD_GUI) != 0;
    return m;
}

std::optional<Keystroke> keystroke_from_sdl(SDL_Keycode sym, Uint16 mod) {
    Keystroke ks;
    ks.modifiers = modifiers_from_sdl(mod);
    if (const char* name = named_key(sym)) {
        ks.key = name;
        // Space is the one named key that also types; the others leave `key_char` unset.
        if (ks.key == "space" && !ks.modifiers.is_command()) ks.key_char = " ";
        return ks;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        ks.key = "f" + std::to_string(sym - SDLK_F1 + 1);
        return ks;
    }
    // SDL's codes for F13 to F24 do not follow on from F12, so they need their own range and base:
    // F15 is 2 past F13, giving "f15".
    if (sym >= SDLK_F13 && sym <= SDLK_F24) {
        ks.key = "f" + std::to_string(sym - SDLK_F13 + 13);
        return ks;
    }
    if (char k = keypad_char(sym)) {
        // Keypad keys share names with the main keys, so a binding for "7" matches both. Shift is
        // left as it was.
        ks.key = std::string(1, k);
        if (!ks.modifiers.is_command()) ks.key_char = ks.key;
        return ks;
    }
    // Shift changes only the typed text: Shift+A gives key "a" and text "A", with the shift
    // modifier still set.
    if (sym >= 'a' && sym <= 'z') {
        ks.key = std::string(1, static_cast<char>(sym));
        std::string typed = ks.key;
        if (ks.modifiers.shift) typed[0] = static_cast<char>(typed[0] - 'a' + 'A');
        ks.key_char = typed;
        return ks;
    }
    if (sym > 32 && sym < 127) {
        char c = static_cast<char>(sym);
        if (ks.modifiers.shift) {
            if (char s = shifted_symbol(c)) {
                c = s;
                // Shift+6 thus becomes "^" without shift. A symbol with no partner in the table
                // keeps its shift.
                ks.modifiers.shift = false;  // the symbol carries the shift
            }
        }
        ks.key = std::string(1, c);
        ks.key_char = ks.key;
        return ks;
    }
    // Other layouts' keys report their character as the key code.
    if (sym >= 0xA0 && sym < 0x110000 && !(sym & SDLK_SCANCODE_MASK)) {
        // The key is lowercased so that it stays the same with or without shift: code 0xE9 gives
        // "é", and shift alters only the text, to "É".
        ks.key = unicode::to_lower(unicode::encode_utf8(static_cast<char32_t>(sym)));
        ks.key_char = ks.modifiers.shift ? unicode::to_upper(ks.key) : ks.key;
        return ks;
    }
    // Shift, Control and similar keys end up here, since their codes carry the scancode bit.
    return std::nullopt;
}

}  // namespace platform
