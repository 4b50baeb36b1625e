#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/log.hpp"
#include "sdl/keyboard_layout.hpp"
#include "sdl/xkb_keystroke.hpp"

namespace xkb_keystroke_test {

using namespace platform;

namespace {

constexpr std::uint32_t shift = x_state::shift, lock = x_state::lock, ctrl = x_state::control, alt = x_state::mod1,
                        numlock = x_state::mod2, super = x_state::mod4, altgr = x_state::mod5;

// Compiled once per layout; null (and a failure) when the XKB data lacks it.
const XkbKeymap* keymap(const std::string& layout) {
    static std::map<std::string, XkbKeymap> compiled;
    auto it = compiled.find(layout);
    if (it == compiled.end()) {
        auto km = XkbKeymap::from_names(layout);
        if (!km) {
            ADD_FAILURE() << layout << ": " << km.error().message();
            return nullptr;
        }
        it = compiled.emplace(layout, std::move(*km)).first;
    }
    return &it->second;
}

}  // namespace

// Keys are XKB key names: AE01..AE12 the digit row, AD01 the key right of
// Tab, AB08..AB10 comma, period and minus (slash on US), TLDE left of 1.
TEST(XkbKeystroke, KeysOfEachLayout) {
    struct Case {
        const char* layout;
        const char* key;
        std::uint32_t state;
        const char* keystroke;  // to_string of the result, "" for none
        const char* typed;      // key_char, "" for none
    } cases[] = {
        // US: what the fixed table gave stays.
        {"us", "AD01", 0, "q", "q"},
        {"us", "AD01", shift, "shift-q", "Q"},
        {"us", "AD01", lock, "q", "Q"},
        {"us", "AD01", lock | shift, "shift-q", "q"},
        {"us", "AE07", shift, "&", "&"},
        {"us", "AE06", ctrl | shift, "ctrl-^", "^"},
        {"us", "AB08", shift, "<", "<"},
        {"us", "AB10", shift, "?", "?"},
        {"us", "AE11", 0, "-", "-"},
        {"us", "AE11", ctrl, "ctrl--", "-"},
        {"us", "AD01", alt, "alt-q", "q"},
        {"us", "RALT", 0, "", ""},
        {"us", "AD01", super, "super-q", "q"},
        {"us", "AD01", ctrl | alt, "ctrl-alt-q", "q"},
        {"us", "RTRN", 0, "enter", ""},
        {"us", "TAB", shift, "shift-tab", ""},
        {"us", "SPCE", 0, "space", " "},
        {"us", "SPCE", ctrl, "ctrl-space", ""},
        {"us", "LEFT", ctrl | shift, "ctrl-shift-left", ""},
        {"us", "FK05", 0, "f5", ""},
        {"us", "ESC", 0, "escape", ""},
        {"us", "KP7", numlock, "7", "7"},
        {"us", "KP7", 0, "home", ""},
        {"us", "KPEN", 0, "enter", ""},
        {"us", "LFSH", 0, "", ""},
        {"us", "LCTL", ctrl, "", ""},
        // German: Shift+7 is "/", AltGr+Q is "@" and never an alt chord.
        {"de", "AE07", shift, "/", "/"},
        {"de", "AE07", ctrl | shift, "ctrl-/", "/"},
        {"de", "AD01", altgr, "@", "@"},
        {"de", "AD01", altgr | ctrl, "ctrl-@", "@"},
        {"de", "AD01", alt, "alt-q", "q"},
        {"de", "AE08", altgr, "[", "["},
        {"de", "AB08", 0, ",", ","},
        {"de", "AB08", shift, ";", ";"},
        {"de", "AB09", shift, ":", ":"},
        {"de", "AB10", 0, "-", "-"},
        {"de", "AB10", shift, "_", "_"},
        {"de", "AD06", 0, "z", "z"},
        {"de", "AC10", 0, "ö", "ö"},
        {"de", "AC10", shift, "shift-ö", "Ö"},
        {"de", "AB01", shift, "shift-y", "Y"},
        {"de", "RTRN", altgr, "enter", ""},
        {"de", "RALT", 0, "", ""},
        {"de", "TLDE", 0, "", ""},   // dead circumflex
        {"de", "AE12", 0, "", ""},   // dead acute
        {"de", "TLDE", shift, "°", "°"},
        // French: the digit row types symbols, Shift gives the digits.
        {"fr", "AE01", 0, "&", "&"},
        {"fr", "AE01", shift, "1", "1"},
        {"fr", "AE02", 0, "é", "é"},
        {"fr", "AE02", altgr, "~", "~"},
        {"fr", "AE10", altgr, "@", "@"},
        {"fr", "AD01", 0, "a", "a"},
        {"fr", "AD01", ctrl, "ctrl-a", "a"},
        {"fr", "AB08", 0, ";", ";"},
        {"fr", "AB08", shift, ".", "."},
        {"fr", "AB09", shift, "/", "/"},
        {"fr", "AD11", 0, "", ""},  // dead circumflex
        // Swedish
        {"se", "AE02", altgr, "@", "@"},
        {"se", "AE07", shift, "/", "/"},
        {"se", "AC11", 0, "ä", "ä"},
        {"se", "AB08", shift, ";", ";"},
        {"se", "AB10", shift, "_", "_"},
        {"se", "AE12", 0, "", ""},  // dead acute
        // Czech
        {"cz", "AE02", 0, "ě", "ě"},
        {"cz", "AE02", shift, "2", "2"},
        {"cz", "AE02", altgr, "@", "@"},
        {"cz", "AD01", altgr, "\\", "\\"},
        {"cz", "AB08", shift, "?", "?"},
        {"cz", "AB10", 0, "-", "-"},
        {"cz", "AE12", 0, "", ""},  // dead acute
        // The group in the state picks the layout of a multi-layout keymap.
        {"us,de", "AE07", shift, "&", "&"},
        {"us,de", "AE07", shift | x_state::group(1), "/", "/"},
        {"us,de", "AD01", altgr | x_state::group(1), "@", "@"},
    };
    for (auto& c : cases) {
        const XkbKeymap* km = keymap(c.layout);
        ASSERT_TRUE(km) << c.layout;
        auto code = km->keycode(c.key);
        ASSERT_TRUE(code) << c.layout << " " << c.key;
        auto ks = keystroke_from_xkb(*km, *code, c.state);
        std::string where = std::string(c.layout) + " " + c.key + " state " + std::to_string(c.state);
        if (!*c.keystroke) {
            EXPECT_FALSE(ks) << where << " gave " << ks->to_string();
            continue;
        }
        ASSERT_TRUE(ks) << where;
        EXPECT_EQ(ks->to_string(), c.keystroke) << where;
        EXPECT_EQ(ks->key_char.value_or(""), c.typed) << where;
        // The binding text of the result means that very key.
        auto parsed = Keystroke::parse(c.keystroke);
        ASSERT_TRUE(parsed) << c.keystroke;
        EXPECT_TRUE(parsed->same_key(*ks)) << where;
    }
}

TEST(XkbKeystroke, UnknownLayoutsAndKeycodes) {
    EXPECT_FALSE(XkbKeymap::from_names("no-such-layout"));
    const XkbKeymap* us = keymap("us");
    ASSERT_TRUE(us);
    EXPECT_FALSE(us->keycode("NOPE"));
    EXPECT_FALSE(keystroke_from_xkb(*us, 0, 0));
    EXPECT_FALSE(keystroke_from_xkb(*us, 100000, shift));
}

// The event loop pairs each key-down with the raw press just before it.
TEST(KeyboardLayout, KeyDownsReadWithTheirRawPress) {
    auto de = XkbKeymap::from_names("de");
    ASSERT_TRUE(de);
    std::uint32_t seven = *de->keycode("AE07"), q = *de->keycode("AD01");
    KeyboardLayout layout(std::move(*de));
    EXPECT_TRUE(layout.reads_layout());
    SDL_Keysym sdl_seven{SDL_SCANCODE_7, SDLK_7, KMOD_LSHIFT, 0};
    SDL_Keysym sdl_q{SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, 0};

    layout.remember_press(seven, shift);
    EXPECT_EQ(layout.keystroke(sdl_seven)->to_string(), "/");
    layout.remember_press(q, altgr);
    EXPECT_EQ(layout.keystroke(sdl_q)->to_string(), "@");

    // Without its raw press the input method took the key: nothing, except a
    // chord with Control, read from SDL's key and typing nothing.
    EXPECT_FALSE(layout.keystroke(sdl_q));
    auto chord = layout.keystroke({SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, 0});
    ASSERT_TRUE(chord);
    EXPECT_EQ(chord->to_string(), "ctrl-c");
    EXPECT_FALSE(chord->key_char);
}

TEST(KeyboardLayout, WithoutRawEventsKeysFollowTheTableAndSayItOnce) {
    log::CapturedLog log;
    KeyboardLayout layout;
    layout.attach(nullptr);
    layout.attach(nullptr);
    EXPECT_FALSE(layout.reads_layout());
    auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, log::Level::Warn);
    EXPECT_NE(entries[0].message.find("US layout"), std::string::npos) << entries[0].message;
    // Today's table: Shift+7 is "&", right Alt is alt.
    EXPECT_EQ(layout.keystroke({SDL_SCANCODE_7, SDLK_7, KMOD_LSHIFT, 0})->to_string(), "&");
    EXPECT_EQ(layout.keystroke({SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, 0})->to_string(), "alt-q");
}

}  // namespace xkb_keystroke_test
