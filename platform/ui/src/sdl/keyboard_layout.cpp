/*
 * Pairs each raw X key press with the SDL key-down that follows it, and translates the press
 * through a keymap read from the X server. Attaching loads the keymap and turns on raw events;
 * observing stores a press or marks the keymap stale; asking for a keystroke consumes the press
 * and reloads a stale keymap first. Without a keymap, SDL's own key codes are used instead.
 */
#include "sdl/keyboard_layout.hpp"

#include <string>
#include <utility>

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib-xcb.h>

#include "platform/log.hpp"
#include "sdl/key_translation.hpp"

namespace platform {

namespace {

constexpr std::string_view keyboard_layout_log_target = "platform::ui::keyboard";

struct RawPress {
    std::uint32_t keycode;
    std::uint32_t state;
};

}  // namespace

struct KeyboardLayout::Impl {
    std::optional<XkbKeymap> keymap;
    xcb_connection_t* connection = nullptr;  // SDL's, kept open by SDL
    std::optional<RawPress> pending;
    bool attached = false;
    bool stale = false;

    void fall_back(const std::string& why) {
        log::warn(keyboard_layout_log_target, "{}: keys follow the US layout", why);
    }

    void reload() {
        // Cleared before the read, so a failed reload is not retried on every key but waits for
        // the next mapping change.
        stale = false;
        // A keymap passed to the constructor has no connection and is kept as it is.
        if (!connection) return;
        auto fresh = XkbKeymap::from_x11(connection);
        // A failed read keeps the layout the keys had.
        if (!fresh) return log::warn(keyboard_layout_log_target, "{}", fresh.error().message());
        keymap = std::move(*fresh);
    }
};

KeyboardLayout::KeyboardLayout() : impl_(std::make_unique<Impl>()) {}

KeyboardLayout::KeyboardLayout(XkbKeymap keymap) : impl_(std::make_unique<Impl>()) {
    impl_->keymap = std::move(keymap);
    // Makes `attach` return at once, so the given keymap is not replaced.
    impl_->attached = true;
}

KeyboardLayout::~KeyboardLayout() = default;

void KeyboardLayout::attach(SDL_Window* window) {
    auto& im = *impl_;
    if (im.attached) return;
    // Set before the checks below, so a failed attempt is not repeated and its warning is logged
    // once.
    im.attached = true;
    SDL_SysWMinfo info;
    // SDL requires the caller to fill in the version before `SDL_GetWindowWMInfo`.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return im.fall_back("No raw X key events");
    im.connection = XGetXCBConnection(info.info.x11.display);
    auto keymap = XkbKeymap::from_x11(im.connection);
    if (!keymap) {
        im.connection = nullptr;
        return im.fall_back(keymap.error().message());
    }
    im.keymap = std::move(*keymap);
    // SDL leaves these events off by default. They are enabled only once a keymap exists to
    // translate them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void KeyboardLayout::observe(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& e = message.msg.x11.event;
    // SDL turns one X event at a time into its own events: a press that is
    // not followed by its key-down at once never gets one.
    impl_->pending.reset();
    if (e.type == KeyPress) remember_press(e.xkey.keycode, e.xkey.state);
    else if (e.type == MappingNotify && e.xmapping.request == MappingKeyboard) mapping_changed();
}

void KeyboardLayout::remember_press(std::uint32_t keycode, std::uint32_t state) {
    impl_->pending = RawPress{keycode, state};
}

void KeyboardLayout::mapping_changed() { impl_->stale = true; }

bool KeyboardLayout::reads_layout() const { return impl_->keymap.has_value(); }

std::optional<Keystroke> KeyboardLayout::keystroke(const SDL_Keysym& key) {
    auto& im = *impl_;
    // Taking the press empties the slot, so one raw press cannot serve two key-downs.
    auto raw = std::exchange(im.pending, std::nullopt);
    if (!im.keymap) return keystroke_from_sdl(key.sym, key.mod);
    if (!raw) {
        auto ks = keystroke_from_sdl(key.sym, key.mod);
        if (!ks || !(ks->modifiers.control || ks->modifiers.platform)) return std::nullopt;
        // The chord is kept for bindings but must not type: Control+C here gives key "c" with no
        // text.
        ks->key_char.reset();
        return ks;
    }
    // Reloading here rather than on notification means several mapping changes in a row cost one
    // read.
    if (im.stale) im.reload();
    return keystroke_from_xkb(*im.keymap, raw->keycode, raw->state);
}

}  // namespace platform
