#pragma once

// Key presses read with a keyboard layout through xkbcommon. An X key event
// carries a keycode and the core modifier state (with the layout group in
// bits 13-14); the layout says which symbol that gives, so the keystroke and
// the typed character are the ones printed on the user's keyboard.
//
// The binding form is the table translation's: a shifted symbol is a key of
// its own ("/" for Shift+7 on a German layout, never "shift-7"), letters keep
// shift and type their capital. AltGr (level three) chooses a character and
// never counts as `alt`: AltGr+Q on a German layout is "@" without
// modifiers. Dead keys give no keystroke; the input method composes them.
//
// `XkbKeymap` owns its xkbcommon context and keymap; a keymap is immutable
// once read, and `keystroke_from_xkb` only reads it, so one keymap may serve
// several threads. Nothing outside this file and its source includes the
// xkbcommon headers.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keystroke.hpp"
#include "platform/result.hpp"

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;

namespace platform {

// Bits of the core modifier state in an X key event.
namespace x_state {
inline constexpr std::uint32_t shift = 1u << 0;
inline constexpr std::uint32_t lock = 1u << 1;
inline constexpr std::uint32_t control = 1u << 2;
inline constexpr std::uint32_t mod1 = 1u << 3;  // Alt on usual keymaps
inline constexpr std::uint32_t mod2 = 1u << 4;  // Num Lock
inline constexpr std::uint32_t mod4 = 1u << 6;  // Super
inline constexpr std::uint32_t mod5 = 1u << 7;  // AltGr (level three)
constexpr std::uint32_t group(std::uint32_t index) { return (index & 3u) << 13; }
}  // namespace x_state

class XkbKeymap {
public:
    // Compiled from the system's XKB data ("evdev" rules, "pc105" model):
    // `layout` may list several groups ("us,de").
    static Result<XkbKeymap> from_names(std::string_view layout, std::string_view variant = {});
    // The current keymap of the X server's core keyboard, read over
    // `connection` (which the caller keeps open).
    static Result<XkbKeymap> from_x11(xcb_connection_t* connection);

    XkbKeymap(XkbKeymap&& other) noexcept;
    XkbKeymap& operator=(XkbKeymap&& other) noexcept;
    XkbKeymap(const XkbKeymap&) = delete;
    XkbKeymap& operator=(const XkbKeymap&) = delete;
    ~XkbKeymap();

    // The keycode of an XKB key name ("AD01" is the key right of Tab).
    std::optional<std::uint32_t> keycode(std::string_view key_name) const;

private:
    XkbKeymap(xkb_context* context, xkb_keymap* keymap);
    friend std::optional<Keystroke> keystroke_from_xkb(const XkbKeymap&, std::uint32_t, std::uint32_t);

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    // The core-state bits the keymap's Alt, Super and level-three keys set.
    std::uint32_t alt_bits_ = 0;
    std::uint32_t super_bits_ = 0;
    std::uint32_t level3_bits_ = 0;
};

// The keystroke of a press of `keycode` with the core modifier state
// `state`. None for modifier keys, dead keys, keycodes the keymap lacks and
// keys that neither type a character nor have a binding name.
std::optional<Keystroke> keystroke_from_xkb(const XkbKeymap& keymap, std::uint32_t keycode, std::uint32_t state);

}  // namespace platform
