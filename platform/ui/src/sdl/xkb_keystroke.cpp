/*
 * Turns an X keycode and modifier state into a binding key plus the text it types, using a keymap
 * compiled from layout names or read from the X server. Building the keymap object presses its
 * modifier keys in scratch states to learn which bits mean Alt, Super and level three. A key press
 * is then resolved to one symbol, which is tried as a named key, a function key and last as a
 * character.
 */
#include "sdl/xkb_keystroke.hpp"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/log.hpp"
#include "platform/unicode.hpp"

namespace platform {

namespace {

struct StateFree {
    void operator()(xkb_state* s) const { xkb_state_unref(s); }
};
using StatePtr = std::unique_ptr<xkb_state, StateFree>;

// Keypad and main keys share a name. With Num Lock on, a keypad key gives a digit symbol that is
// not listed here, so the null result sends it on to the character path.
const char* named_key(xkb_keysym_t sym) {
    switch (sym) {
        case XKB_KEY_Return: case XKB_KEY_KP_Enter: case XKB_KEY_ISO_Enter: return "enter";
        case XKB_KEY_Escape: return "escape";
        case XKB_KEY_Tab: case XKB_KEY_ISO_Left_Tab: case XKB_KEY_KP_Tab: return "tab";
        case XKB_KEY_BackSpace: return "backspace";
        case XKB_KEY_Delete: case XKB_KEY_KP_Delete: return "delete";
        case XKB_KEY_Insert: case XKB_KEY_KP_Insert: return "insert";
        case XKB_KEY_space: case XKB_KEY_KP_Space: return "space";
        case XKB_KEY_Left: case XKB_KEY_KP_Left: return "left";
        case XKB_KEY_Right: case XKB_KEY_KP_Right: return "right";
        case XKB_KEY_Up: case XKB_KEY_KP_Up: return "up";
        case XKB_KEY_Down: case XKB_KEY_KP_Down: return "down";
        case XKB_KEY_Home: case XKB_KEY_KP_Home: return "home";
        case XKB_KEY_End: case XKB_KEY_KP_End: return "end";
        case XKB_KEY_Prior: case XKB_KEY_KP_Prior: return "pageup";
        case XKB_KEY_Next: case XKB_KEY_KP_Next: return "pagedown";
        case XKB_KEY_Menu: return "menu";
        default: return nullptr;
    }
}

// xkbcommon writes its messages to stderr unless told otherwise.
void log_xkb(xkb_context*, xkb_log_level level, const char* format, va_list args) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    std::string_view text(line);
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (level <= XKB_LOG_LEVEL_ERROR) log::warn("platform::ui::keyboard", "xkbcommon: {}", text);
    else log::debug("platform::ui::keyboard", "xkbcommon: {}", text);
}

xkb_context* new_context() {
    // The flag makes xkbcommon ignore the XKB_DEFAULT_* environment variables, which could
    // otherwise fill in names the caller left empty.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (context) xkb_context_set_log_fn(context, log_xkb);
    return context;
}

bool is_dead_key(xkb_keysym_t sym) { return sym >= XKB_KEY_dead_grave && sym <= 0xfe9f; }

// Uses a new state for each lookup, so nothing carries over between key presses and the shared
// keymap is only read. The modifiers go in as held down and the group as the locked layout.
xkb_keysym_t symbol_at(xkb_keymap* keymap, xkb_keycode_t keycode, xkb_mod_mask_t mods, xkb_layout_index_t group) {
    StatePtr state(xkb_state_new(keymap));
    if (!state) return XKB_KEY_NoSymbol;
    xkb_state_update_mask(state.get(), mods, 0, 0, 0, 0, group);
    return xkb_state_key_get_one_sym(state.get(), keycode);
}

// The real modifiers a press of any key whose first symbol is one of `syms`
// sets: which of Mod1..Mod5 stands for Alt, Super or AltGr is the keymap's.
std::uint32_t bits_set_by(xkb_keymap* keymap, std::initializer_list<xkb_keysym_t> syms) {
    std::uint32_t bits = 0;
    for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap); k <= xkb_keymap_max_keycode(keymap); ++k) {
        const xkb_keysym_t* out = nullptr;
        int n = xkb_keymap_key_get_syms_by_level(keymap, k, 0, 0, &out);
        bool match = false;
        for (int i = 0; i < n && !match; ++i)
            for (xkb_keysym_t s : syms) match = match || out[i] == s;
        if (!match) continue;
        // A new state for each matching key keeps an earlier latch or lock from adding its bits to
        // this one.
        StatePtr state(xkb_state_new(keymap));
        if (!state) continue;
        xkb_state_update_key(state.get(), k, XKB_KEY_DOWN);
        // A Super key bound to Mod4 adds 0x40, which the mask 0xf8 below keeps; virtual modifiers
        // above bit 7 are dropped there.
        bits |= xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_EFFECTIVE);
    }
    // Only the assignable modifiers; Shift, Lock and Control are fixed bits.
    return bits & (0x1fu << 3);
}

}  // namespace

// Takes over the caller's references to both objects, which the destructor gives back.
XkbKeymap::XkbKeymap(xkb_context* context, xkb_keymap* keymap) : context_(context), keymap_(keymap) {
    alt_bits_ = bits_set_by(keymap, {XKB_KEY_Alt_L, XKB_KEY_Alt_R, XKB_KEY_Meta_L, XKB_KEY_Meta_R});
    super_bits_ = bits_set_by(keymap, {XKB_KEY_Super_L, XKB_KEY_Super_R});
    level3_bits_ = bits_set_by(keymap, {XKB_KEY_ISO_Level3_Shift, XKB_KEY_ISO_Level3_Latch, XKB_KEY_ISO_Level3_Lock});
    // A keymap without such keys still has the usual assignment.
    if (!alt_bits_) alt_bits_ = x_state::mod1;
    if (!super_bits_) super_bits_ = x_state::mod4;
    // A key that types Alt may share a bit with level three: 0x88 with level three at 0x80 leaves
    // 0x08, so AltGr does not count as Alt. This has to follow the fallback above.
    alt_bits_ &= ~level3_bits_;
}

// The source is left with null pointers, so its destructor frees nothing and a lookup through it
// gives no keystroke.
XkbKeymap::XkbKeymap(XkbKeymap&& o) noexcept
    : context_(std::exchange(o.context_, nullptr)), keymap_(std::exchange(o.keymap_, nullptr)),
      alt_bits_(o.alt_bits_), super_bits_(o.super_bits_), level3_bits_(o.level3_bits_) {}

XkbKeymap& XkbKeymap::operator=(XkbKeymap&& o) noexcept {
    // The other keymap takes ours and frees it with itself.
    std::swap(context_, o.context_);
    std::swap(keymap_, o.keymap_);
    alt_bits_ = o.alt_bits_;
    super_bits_ = o.super_bits_;
    level3_bits_ = o.level3_bits_;
    return *this;
}

XkbKeymap::~XkbKeymap() {
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

Result<XkbKeymap> XkbKeymap::from_names(std::string_view layout, std::string_view variant) {
    xkb_context* context = new_context();
    if (!context) return Error("Failed to start xkbcommon");
    std::string l(layout), v(variant);
    xkb_rule_names names{"evdev", "pc105", l.c_str(), v.c_str(), nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        // No XkbKeymap owns the context yet, so it is released by hand on this path.
        xkb_context_unref(context);
        return Error("No keyboard layout \"" + l + (v.empty() ? "" : "(" + v + ")") + "\" in the XKB data");
    }
    return XkbKeymap(context, keymap);
}

Result<XkbKeymap> XkbKeymap::from_x11(xcb_connection_t* connection) {
    if (!connection) return Error("No X connection");
    // The extension has to be set up on the connection before the device and keymap requests below
    // can use it.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return Error("The X server offers no XKB extension");
    std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) return Error("The X server names no core keyboard");
    xkb_context* context = new_context();
    if (!context) return Error("Failed to start xkbcommon");
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return Error("Failed to read the X server's keymap");
    }
    return XkbKeymap(context, keymap);
}

std::optional<std::uint32_t> XkbKeymap::keycode(std::string_view key_name) const {
    std::string name(key_name);
    xkb_keycode_t k = xkb_keymap_key_by_name(keymap_, name.c_str());
    if (k == XKB_KEYCODE_INVALID) return std::nullopt;
    return k;
}

std::optional<Keystroke> keystroke_from_xkb(const XkbKeymap& km, std::uint32_t keycode, std::uint32_t state) {
    xkb_keymap* keymap = km.keymap_;
    if (!keymap || keycode < xkb_keymap_min_keycode(keymap) || keycode > xkb_keymap_max_keycode(keymap))
        return std::nullopt;
    // The core state's low byte is the eight real modifiers in xkbcommon's order.
    xkb_mod_mask_t mods = state & 0xffu;
    // With the layouts "us,de", a state of 0x2001 splits into modifiers 0x01 and group 1: Shift on
    // the German layout.
    xkb_layout_index_t group = (state >> 13) & 3u;
    xkb_keysym_t sym = symbol_at(keymap, keycode, mods, group);
    if (sym == XKB_KEY_NoSymbol || is_dead_key(sym)) return std::nullopt;

    Keystroke ks;
    ks.modifiers.control = (state & x_state::control) != 0;
    ks.modifiers.alt = (state & km.alt_bits_) != 0;
    ks.modifiers.shift = (state & x_state::shift) != 0;
    ks.modifiers.platform = (state & km.super_bits_) != 0;
    if (const char* name = named_key(sym)) {
        // Shift stays set for named keys: Shift+Tab usually arrives as ISO_Left_Tab and becomes
        // "tab" with shift.
        ks.key = name;
        if (ks.key == "space" && !ks.modifiers.is_command()) ks.key_char = " ";
        return ks;
    }
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F35) {
        // The function key symbols are consecutive, so F12 is 11 past F1 and gives "f12".
        ks.key = "f" + std::to_string(sym - XKB_KEY_F1 + 1);
        return ks;
    }
    // Modifier keys and function keys without a binding name have no character.
    char32_t cp = xkb_keysym_to_utf32(sym);
    // A symbol without a character converts to 0 and is refused here together with the control
    // characters.
    if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0)) return std::nullopt;
    std::string typed = unicode::encode_utf8(cp);
    ks.key_char = typed;
    // A character counts as a letter when either case conversion changes it. Shift+A types "A", so
    // the key is "a", shift stays set and the text remains "A".
    std::string lower = unicode::to_lower(typed);
    if (lower != typed || unicode::to_upper(typed) != typed) {
        // A letter: the key is its small form and shift stays as pressed.
        ks.key = lower;
    } else {
        // On a US layout Shift+1 gives "!" and the lookup without shift gives "1"; they differ, so
        // the key is "!" and shift is cleared. Where both lookups agree, shift did not choose the
        // symbol and is kept.
        ks.key = typed;
        // A symbol that shift chose is a key of its own.
        if (ks.modifiers.shift && symbol_at(keymap, keycode, mods & ~x_state::shift, group) != sym)
            ks.modifiers.shift = false;
    }
    return ks;
}

}  // namespace platform
