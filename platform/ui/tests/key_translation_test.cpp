/*
 * Feeds pairs of SDL key code and modifier mask to keystroke_from_sdl and checks the canonical
 * text and the typed character of the result. Each text is then parsed back with Keystroke::parse
 * and must name the same key, so bindings written by hand agree with what the keyboard delivers.
 */
#include <gtest/gtest.h>

#include "sdl/key_translation.hpp"

namespace key_translation_test {

using namespace platform;

// A shifted letter keeps its modifier ("shift-a"), while a shifted symbol absorbs it: shift with 6
// is "^", and "ctrl-^" when ctrl is held too. A modifier key pressed by itself gives no keystroke.
TEST(KeyTranslation, SdlKeysAsKeystrokes) {
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        const char* keystroke;  // to_string of the result, "" for none
        const char* typed;      // key_char, "" for none
    } cases[] = {
        {SDLK_a, KMOD_NONE, "a", "a"},
        {SDLK_a, KMOD_LSHIFT, "shift-a", "A"},
        {SDLK_c, KMOD_LCTRL, "ctrl-c", "c"},
        {SDLK_6, KMOD_LSHIFT, "^", "^"},
        {SDLK_COMMA, KMOD_RSHIFT, "<", "<"},
        {SDLK_6, KMOD_LCTRL | KMOD_LSHIFT, "ctrl-^", "^"},
        {SDLK_s, KMOD_LGUI, "super-s", "s"},
        {SDLK_x, KMOD_LALT, "alt-x", "x"},
        {SDLK_RETURN, KMOD_NONE, "enter", ""},
        {SDLK_KP_ENTER, KMOD_LALT, "alt-enter", ""},
        {SDLK_SPACE, KMOD_NONE, "space", " "},
        {SDLK_SPACE, KMOD_LCTRL, "ctrl-space", ""},
        {SDLK_TAB, KMOD_LSHIFT, "shift-tab", ""},
        {SDLK_ESCAPE, KMOD_NONE, "escape", ""},
        {SDLK_PAGEDOWN, KMOD_NONE, "pagedown", ""},
        {SDLK_F5, KMOD_NONE, "f5", ""},
        {SDLK_F13, KMOD_NONE, "f13", ""},
        {SDLK_LEFT, KMOD_LCTRL | KMOD_LSHIFT, "ctrl-shift-left", ""},
        {SDLK_KP_7, KMOD_NONE, "7", "7"},
        {SDLK_LSHIFT, KMOD_LSHIFT, "", ""},
        {SDLK_LCTRL, KMOD_LCTRL, "", ""},
    };
    for (auto& c : cases) {
        auto ks = keystroke_from_sdl(c.sym, c.mod);
        if (!*c.keystroke) {
            EXPECT_FALSE(ks) << c.sym;
            // With no keystroke expected there is nothing to dereference or parse back.
            continue;
        }
        ASSERT_TRUE(ks) << c.keystroke;
        EXPECT_EQ(ks->to_string(), c.keystroke);
        EXPECT_EQ(ks->key_char.value_or(""), c.typed) << c.keystroke;
        // What the binding text means is what the key produces.
        auto parsed = Keystroke::parse(c.keystroke);
        ASSERT_TRUE(parsed) << c.keystroke;
        EXPECT_TRUE(parsed->same_key(*ks)) << c.keystroke;
    }
    // A capital in binding text stands for the shifted letter.
    EXPECT_TRUE(Keystroke::parse("D")->same_key(*keystroke_from_sdl(SDLK_d, KMOD_LSHIFT)));
}

}  // namespace key_translation_test
