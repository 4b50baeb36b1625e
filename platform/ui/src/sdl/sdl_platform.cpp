#include "platform/sdl_platform.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "platform/accessibility.hpp"
#include "platform/desktop_appearance.hpp"
#include "platform/display_scale.hpp"
#include "platform/dispatcher.hpp"
#include "platform/frame_settle.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/services.hpp"
#include "platform/system_services.hpp"
#include "platform/unicode.hpp"
#include "sdl/key_translation.hpp"
#include "sdl/keyboard_layout.hpp"
#include "sdl/sdl_clipboard.hpp"
#include "sdl/sdl_notifications.hpp"
#include "sdl/session_end.hpp"
#include "sdl/text_input_switch.hpp"
#include "sdl/window_frame.hpp"
#include "sdl/x11_errors.hpp"
#include "system/accessibility_bridge.hpp"

namespace platform {

namespace {

// Without a display SDL falls back to a driver that draws into memory, and the
// program would run on with no window anyone can see. Such a driver is taken
// only when SDL_VIDEODRIVER asks for it (tests and benchmarks do).
std::optional<std::string> no_screen_reason() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0)) return std::nullopt;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return std::nullopt;
    const char* display = SDL_getenv("DISPLAY");
    if (display && *display) return fmt::format("Cannot open a window: no X server answers on DISPLAY={}", display);
    return std::string("Cannot open a window: DISPLAY is not set and no other display is reachable");
}

Uint32 wake_event_type() {
    static Uint32 type = SDL_RegisterEvents(1);
    return type;
}

void push_wake() {
    SDL_Event e{};
    e.type = wake_event_type();
    SDL_PushEvent(&e);
}

// The thread dispatcher. The loop waits in SDL's event wait until the next
// posted work or timer is due (`inner.next_due`), so work posted on the UI
// thread needs no wake-up and a timer no SDL timer: each of those would cost a
// round trip through the X server. Work posted from another thread wakes the
// wait, which then takes the new due time into account.
class SdlDispatcher final : public Dispatcher {
public:
    void post(std::function<void()> work) override {
        inner.post(std::move(work));
        if (std::this_thread::get_id() != ui_thread) push_wake();
    }
    void post_after(Duration delay, std::function<void()> work) override {
        inner.post_after(delay, std::move(work));
        if (std::this_thread::get_id() != ui_thread) push_wake();
    }
    void post_background(std::function<void()> work) override { inner.post_background(std::move(work)); }
    Instant now() const override { return inner.now(); }
    const time::Clock& clock() const override { return inner.clock(); }
    ThreadDispatcher inner;
    const std::thread::id ui_thread = std::this_thread::get_id();
};

MouseButton button_from_sdl(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_RIGHT: return MouseButton::right;
        case SDL_BUTTON_MIDDLE: return MouseButton::middle;
        case SDL_BUTTON_X1: return MouseButton::back;
        case SDL_BUTTON_X2: return MouseButton::forward;
        default: return MouseButton::left;
    }
}

SDL_SystemCursor sdl_cursor(CursorStyle c) {
    switch (c) {
        case CursorStyle::pointing_hand: return SDL_SYSTEM_CURSOR_HAND;
        case CursorStyle::ibeam: return SDL_SYSTEM_CURSOR_IBEAM;
        case CursorStyle::crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case CursorStyle::closed_hand: case CursorStyle::open_hand: return SDL_SYSTEM_CURSOR_SIZEALL;
        case CursorStyle::resize_left_right: case CursorStyle::resize_column: return SDL_SYSTEM_CURSOR_SIZEWE;
        case CursorStyle::resize_up_down: case CursorStyle::resize_row: return SDL_SYSTEM_CURSOR_SIZENS;
        case CursorStyle::not_allowed: return SDL_SYSTEM_CURSOR_NO;
        case CursorStyle::resize_up_left_down_right: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case CursorStyle::resize_up_right_down_left: return SDL_SYSTEM_CURSOR_SIZENESW;
        default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

}  // namespace

std::string display_id(const std::string& name, Bounds b) {
    return fmt::format("{}@{}x{}+{}+{}", name, static_cast<int>(b.size.width), static_cast<int>(b.size.height),
                       static_cast<int>(b.origin.x), static_cast<int>(b.origin.y));
}

struct NativeWindow {
    SDL_Window* sdl = nullptr;
    std::unique_ptr<Window> window;
    std::unique_ptr<WindowFrame> frame;
    WindowObservers observers;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    bool skip_text_input = false;  // the key-down of this text was a handled binding
    std::uint64_t painted_frame = 0;
    Bounds shown;            // the bounds SDL last reported or was given, in logical pixels
    // SDL's window coordinates per logical pixel: the desktop's scale on X11,
    // where SDL counts screen pixels.
    float units = 1;
    bool shown_fullscreen = false;
    std::string shown_title;  // the title SDL was given
    std::optional<std::chrono::steady_clock::time_point> last_frame;  // when a frame was last shown
};

struct SdlPlatform::Impl {
    std::shared_ptr<SdlDispatcher> dispatcher = std::make_shared<SdlDispatcher>();
    // The desktop's display scale, read once at start-up (X11 only: elsewhere
    // SDL scales its windows itself).
    float desktop_scale = 1;
    std::unique_ptr<App> app;
    std::shared_ptr<TextSystem> text;
    std::map<Uint32, std::unique_ptr<NativeWindow>> windows;
    std::map<SDL_SystemCursor, SDL_Cursor*> cursors;
    bool quitting = false;
    int captured = 0;
    KeyboardLayout keyboard;
    // Null without a session bus; else idle until assistive technology is there.
    std::unique_ptr<AccessibilityBridge> a11y;
    // SDL's text input is one switch for the whole application: the window
    // with the keyboard focus decides it.
    TextInputSwitch text_input{[] { SDL_StartTextInput(); }, [] { SDL_StopTextInput(); }};
    std::function<void(App&)> appearance_observer;
    // Declared last: it goes first, before the app its answers reach.
    std::unique_ptr<DesktopAppearanceWatcher> appearance;

    NativeWindow* find(Window* w) {
        for (auto& [id, nw] : windows)
            if (nw->window.get() == w) return nw.get();
        return nullptr;
    }
    NativeWindow* by_id(Uint32 id) {
        auto it = windows.find(id);
        return it == windows.end() ? nullptr : it->second.get();
    }
    // Whether the event was one the windows act on (not a wake-up, nor a key
    // release, which no binding sees).
    bool handle(const SDL_Event& e);
    void handle_event(const SDL_Event& e);
    void present(NativeWindow& nw);
    bool update_text_input(NativeWindow& nw);
    void update_cursor(NativeWindow& nw);
    void close(Uint32 id);
    void sync_bounds(NativeWindow& nw);
};

// Bounds, full screen and the title set on the window by the application go to SDL.
void SdlPlatform::Impl::sync_bounds(NativeWindow& nw) {
    Window& w = *nw.window;
    if (w.title() != nw.shown_title) {
        nw.shown_title = w.title();
        SDL_SetWindowTitle(nw.sdl, nw.shown_title.c_str());
    }
    if (w.is_fullscreen() != nw.shown_fullscreen) {
        nw.shown_fullscreen = w.is_fullscreen();
        SDL_SetWindowFullscreen(nw.sdl, nw.shown_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    Bounds want = w.window_bounds();
    if (nw.shown_fullscreen || want == nw.shown) return;
    const float k = nw.units;
    if (want.origin != nw.shown.origin)
        SDL_SetWindowPosition(nw.sdl, static_cast<int>(std::lround(want.origin.x * k)),
                              static_cast<int>(std::lround(want.origin.y * k)));
    if (want.size != nw.shown.size)
        SDL_SetWindowSize(nw.sdl, static_cast<int>(std::lround(want.size.width * k)),
                          static_cast<int>(std::lround(want.size.height * k)));
    nw.shown = want;
}

void SdlPlatform::Impl::present(NativeWindow& nw) {
    Window& w = *nw.window;
    auto prefs = app->services().preferences;
    nw.frame->raster().set_clear_color((prefs.dark_appearance ? rgb_hex(0x1e1e1e) : rgb_hex(0xffffff)).to_hsla());
    nw.frame->raster().set_scale_factor(w.scale_factor());
    nw.frame->present(w.scene(), w.viewport_size());
    nw.painted_frame = w.frame_count();
}

// Whether this window wants text input; when it does, the candidate window
// is placed for its focused input.
bool SdlPlatform::Impl::update_text_input(NativeWindow& nw) {
    InputHandler* h = nw.window->focused_input_handler();
    bool want = wants_text_input(h, (SDL_GetWindowFlags(nw.sdl) & SDL_WINDOW_INPUT_FOCUS) != 0);
    if (!want) return false;
    // The candidate window goes under the selection's start.
    if (auto sel = h->selected_text_range(false)) {
        if (auto b = h->bounds_for_range({sel->range.start, sel->range.start})) {
            const float k = nw.units;
            SDL_Rect r{static_cast<int>(b->left() * k), static_cast<int>(b->top() * k),
                       std::max(1, static_cast<int>(b->size.width * k)), std::max(1, static_cast<int>(b->size.height * k))};
            SDL_SetTextInputRect(&r);
        }
    }
    return true;
}

void SdlPlatform::Impl::update_cursor(NativeWindow& nw) {
    auto style = sdl_cursor(nw.window->cursor_style_at(nw.window->mouse_position()));
    auto& c = cursors[style];
    if (!c) c = SDL_CreateSystemCursor(style);
    if (c && SDL_GetCursor() != c) SDL_SetCursor(c);
}

void SdlPlatform::Impl::close(Uint32 id) {
    auto it = windows.find(id);
    if (it == windows.end()) return;
    auto nw = std::move(it->second);
    windows.erase(it);
    *nw->alive = false;
    if (a11y) a11y->remove_window(*nw->window);
    nw->frame.reset();
    nw->window.reset();
    SDL_DestroyWindow(nw->sdl);
}

bool SdlPlatform::Impl::handle(const SDL_Event& e) {
    if (e.type == wake_event_type() || e.type == SDL_KEYUP) return false;
    handle_event(e);
    return true;
}

void SdlPlatform::Impl::handle_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quitting = true; return;
        case SDL_SYSWMEVENT:
            if (e.syswm.msg) keyboard.observe(*e.syswm.msg);
            return;
        case SDL_WINDOWEVENT: {
            NativeWindow* nw = by_id(e.window.windowID);
            if (!nw) return;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    nw->shown.size = {e.window.data1 / nw->units, e.window.data2 / nw->units};
                    nw->window->set_window_bounds(nw->shown);
                    nw->frame->show_all();
                    if (nw->observers.resized) nw->observers.resized(nw->window->viewport_size());
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    nw->shown.origin = {e.window.data1 / nw->units, e.window.data2 / nw->units};
                    nw->window->set_window_bounds(nw->shown);
                    if (nw->observers.moved) nw->observers.moved(nw->shown.origin);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    nw->frame->show_all();
                    nw->painted_frame = 0;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    nw->window->activate();
                    if (a11y) a11y->window_activated(*nw->window, true);
                    if (nw->observers.focus) nw->observers.focus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    nw->window->deactivate();
                    if (a11y) a11y->window_activated(*nw->window, false);
                    if (nw->observers.focus) nw->observers.focus(false);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    if (!nw->observers.should_close || nw->observers.should_close()) close(e.window.windowID);
                    return;
                default: break;
            }
            return;
        }
        case SDL_KEYDOWN: {
            NativeWindow* nw = by_id(e.key.windowID);
            if (!nw) return;
            // Each press decides about the text SDL sends after it.
            nw->skip_text_input = false;
            auto ks = keyboard.keystroke(e.key.keysym);
            if (!ks) return;
            // A key-down carries the text the layout gives it, so the interceptor
            // and the bindings see what it types (shift-a is "A", space is " ");
            // unhandled, it types that text itself and the text event after it is
            // dropped. Text without a key-down (input method) comes as text events.
            bool types = ks->key_char && !ks->modifiers.is_command() && text_input.on();
            bool handled = nw->window->dispatch_keystroke(*ks);
            // SDL also sends the text of an Alt chord ("q" for Alt+Q): a chord
            // never types. Without the layout, AltGr looks like Alt and must
            // keep typing its characters.
            nw->skip_text_input = types || (ks->modifiers.is_command() && keyboard.reads_layout());
            return;
        }
        case SDL_TEXTINPUT: {
            NativeWindow* nw = by_id(e.text.windowID);
            if (!nw) return;
            if (std::exchange(nw->skip_text_input, false)) return;
            std::string text = e.text.text;
            if (!unicode::is_valid_utf8(text)) text = unicode::to_valid_utf8_lossy(text);
            if (InputHandler* h = nw->window->focused_input_handler(); h && h->accepts_text_input()) {
                app->begin_update();
                h->replace_text_in_range(std::nullopt, text);
                app->end_update();
            }
            return;
        }
        case SDL_TEXTEDITING: {
            NativeWindow* nw = by_id(e.edit.windowID);
            if (!nw) return;
            std::string text = e.edit.text;
            if (!unicode::is_valid_utf8(text)) text = unicode::to_valid_utf8_lossy(text);
            // A composition still queued when a masked input took the focus is dropped.
            if (InputHandler* h = nw->window->focused_input_handler();
                h && h->accepts_text_input() && !h->is_masked()) {
                app->begin_update();
                if (text.empty()) {
                    h->replace_and_mark_text_in_range(std::nullopt, "", std::nullopt);
                    h->unmark_text();
                } else {
                    // SDL counts characters; the handler counts UTF-16 units.
                    auto units = [&](int chars) {
                        return unicode::utf16_length(std::string_view(text).substr(
                            0, unicode::offset_of_char(text, static_cast<std::size_t>(std::max(chars, 0)))));
                    };
                    Utf16Range sel{units(e.edit.start), units(e.edit.start + e.edit.length)};
                    h->replace_and_mark_text_in_range(std::nullopt, text, sel);
                }
                app->end_update();
            }
            return;
        }
        case SDL_MOUSEMOTION: {
            NativeWindow* nw = by_id(e.motion.windowID);
            if (!nw) return;
            MouseMoveEvent m;
            m.position = {e.motion.x / nw->units, e.motion.y / nw->units};
            if (e.motion.state & SDL_BUTTON_LMASK) m.pressed_button = MouseButton::left;
            else if (e.motion.state & SDL_BUTTON_RMASK) m.pressed_button = MouseButton::right;
            else if (e.motion.state & SDL_BUTTON_MMASK) m.pressed_button = MouseButton::middle;
            m.modifiers = modifiers_from_sdl(SDL_GetModState());
            nw->window->dispatch_mouse_move(m);
            update_cursor(*nw);
            return;
        }
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: {
            NativeWindow* nw = by_id(e.button.windowID);
            if (!nw) return;
            Point p{e.button.x / nw->units, e.button.y / nw->units};
            Modifiers mods = modifiers_from_sdl(SDL_GetModState());
            int clicks = std::max<int>(1, e.button.clicks);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                // Capture keeps drags alive when the pointer leaves the window.
                if (captured++ == 0) SDL_CaptureMouse(SDL_TRUE);
                nw->window->dispatch_mouse_down({button_from_sdl(e.button.button), p, mods, clicks});
            } else {
                if (captured > 0 && --captured == 0) SDL_CaptureMouse(SDL_FALSE);
                nw->window->dispatch_mouse_up({button_from_sdl(e.button.button), p, mods, clicks});
            }
            return;
        }
        case SDL_MOUSEWHEEL: {
            NativeWindow* nw = by_id(e.wheel.windowID);
            if (!nw) return;
            ScrollWheelEvent w;
            w.position = nw->window->mouse_position();
            float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            w.delta = {{e.wheel.preciseX * dir, e.wheel.preciseY * dir}, true};
            w.modifiers = modifiers_from_sdl(SDL_GetModState());
            nw->window->dispatch_scroll_wheel(w);
            return;
        }
        default: return;
    }
}

SdlPlatform::SdlPlatform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlPlatform::~SdlPlatform() {
    impl_->appearance.reset();
    while (!impl_->windows.empty()) impl_->close(impl_->windows.begin()->first);
    impl_->a11y.reset();
    impl_->app.reset();
    for (auto& [k, c] : impl_->cursors) SDL_FreeCursor(c);
    SDL_Quit();
}

Result<std::unique_ptr<SdlPlatform>> SdlPlatform::create() {
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A window's close request is answered by its observer, which may keep
    // the window open (to ask a question first): closing the last window must
    // not end the loop behind its back. The loop ends when no window is left.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Before SDL starts: SDL keeps the handler it finds, passes errors on to it
    // and puts it back when it quits, when the last wake-ups' errors arrive.
    drop_x_errors_of_late_wakes();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0)
        return Error(std::string("Failed to start the window system: ") + SDL_GetError());
    if (auto reason = no_screen_reason()) {
        SDL_Quit();
        return Error(std::move(*reason));
    }
    // SDL has put its SIGTERM and SIGINT handlers in place by now.
    pass_hangup_on_as_termination();
    SDL_StopTextInput();
    register_bundled_fonts();
    auto impl = std::make_unique<Impl>();
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && SDL_strcmp(driver, "x11") == 0)
        impl->desktop_scale = desktop_display_scale();
    impl->app = std::make_unique<App>(impl->dispatcher);
    impl->text = make_pango_text_system();
    impl->app->set_text_system(impl->text);
    impl->app->services().clipboard = std::make_shared<SdlClipboard>();
    // File URLs come only from callers that checked the file first (the Org
    // editor hands over regular, non-executable files that are no launchers).
    impl->app->services().url_opener =
        std::make_shared<SystemUrlOpener>(std::vector<std::string>{"http", "https", "mailto", "file"});
    impl->app->services().file_dialogs = std::make_shared<DesktopFileDialogs>(impl->dispatcher);
    impl->app->services().trash = std::make_shared<GioTrash>();
    impl->app->services().notifications = std::make_shared<NoSystemNotifications>();
    impl->a11y = AccessibilityBridge::start(*impl->app, [] { push_wake(); });
    impl->app->services().preferences.dark_appearance = read_desktop_dark_appearance().value_or(false);
    Impl* raw = impl.get();
    impl->appearance = std::make_unique<DesktopAppearanceWatcher>(impl->dispatcher, [raw](bool dark) {
        bool& shown = raw->app->services().preferences.dark_appearance;
        if (shown == dark) return;
        shown = dark;
        raw->app->begin_update();
        if (raw->appearance_observer) raw->appearance_observer(*raw->app);
        raw->app->refresh_windows();
        raw->app->end_update();
    });
    return std::unique_ptr<SdlPlatform>(new SdlPlatform(std::move(impl)));
}

App& SdlPlatform::app() { return *impl_->app; }

void SdlPlatform::on_appearance_changed(std::function<void(App&)> observer) {
    impl_->appearance_observer = std::move(observer);
}

void SdlPlatform::on_connection_lost(std::function<void()> keep) { on_lost_x_connection(std::move(keep)); }

std::vector<DisplayInfo> SdlPlatform::displays() const {
    std::vector<DisplayInfo> out;
    int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0) continue;
        const char* name = SDL_GetDisplayName(i);
        Bounds b = bounds(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h));
        out.push_back({display_id(name ? name : "display", b), name ? name : "display", b});
    }
    return out;
}

Result<Window*> SdlPlatform::open_window(NativeWindowOptions options, Window::RootFn root) {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (options.origin) {
        // Saved bounds are restored only on the display they were saved on.
        auto ds = displays();
        bool display_ok = !options.display_id ||
                          std::any_of(ds.begin(), ds.end(), [&](const DisplayInfo& d) { return d.id == *options.display_id; });
        if (display_ok) {
            x = static_cast<int>(std::lround(options.origin->x * impl_->desktop_scale));
            y = static_cast<int>(std::lround(options.origin->y * impl_->desktop_scale));
        }
    }
    // Asked for in logical pixels, made in SDL's units.
    const float k = impl_->desktop_scale;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    auto& wo = options.window;
    SDL_Window* sdl = SDL_CreateWindow(wo.title.c_str(), x, y, static_cast<int>(std::lround(wo.size.width * k)),
                                       static_cast<int>(std::lround(wo.size.height * k)), flags);
    if (!sdl) return Error(std::string("Failed to open a window: ") + SDL_GetError());
    if (wo.min_size)
        SDL_SetWindowMinimumSize(sdl, static_cast<int>(std::lround(wo.min_size->width * k)),
                                 static_cast<int>(std::lround(wo.min_size->height * k)));
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    wo.size = {w / k, h / k};
    int pw = w, ph = h;
    SDL_GetWindowSizeInPixels(sdl, &pw, &ph);
    // Device pixels per logical pixel: what SDL scales by itself times ours.
    wo.scale_factor = (w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f) * k;

    impl_->keyboard.attach(sdl);
    auto nw = std::make_unique<NativeWindow>();
    nw->sdl = sdl;
    nw->units = k;
    std::weak_ptr<bool> alive = nw->alive;
    NativeWindow* raw = nw.get();
    RasterOptions ro;
    ro.scale_factor = wo.scale_factor;
    ro.asset_dirs = options.asset_dirs;
    ro.embedded_assets = impl_->app->services().assets;
    auto frame = WindowFrame::create(sdl, impl_->text.get(), ro, impl_->dispatcher, [alive, raw] {
        if (alive.lock()) raw->window->refresh();
    });
    if (!frame) {
        SDL_DestroyWindow(sdl);
        return Error(frame.error().message());
    }
    nw->frame = std::move(frame).value();
    int px = 0, py = 0;
    SDL_GetWindowPosition(sdl, &px, &py);
    wo.origin = {px / k, py / k};
    wo.fullscreen = options.fullscreen;
    nw->shown = {wo.origin, wo.size};
    nw->shown_fullscreen = options.fullscreen;
    nw->shown_title = wo.title;
    nw->window = std::make_unique<Window>(*impl_->app, wo, std::move(root));
    // Frames record whole only while assistive technology reads them.
    if (impl_->a11y) impl_->a11y->add_window(*nw->window);
    else set_records_accessibility(*nw->window, *impl_->app, false);
    Window* out = nw->window.get();
    impl_->windows[SDL_GetWindowID(sdl)] = std::move(nw);
    return out;
}

void SdlPlatform::close_window(Window* window) {
    for (auto& [id, nw] : impl_->windows)
        if (nw->window.get() == window) return impl_->close(id);
}

void SdlPlatform::set_observers(Window* window, WindowObservers observers) {
    if (auto* nw = impl_->find(window)) nw->observers = std::move(observers);
}

void SdlPlatform::activate_window(Window* window) {
    if (auto* nw = impl_->find(window)) SDL_RaiseWindow(nw->sdl);
}

bool SdlPlatform::is_fullscreen(Window* window) const {
    auto* nw = impl_->find(window);
    return nw && (SDL_GetWindowFlags(nw->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlPlatform::toggle_fullscreen(Window* window) {
    if (auto* nw = impl_->find(window)) {
        window->toggle_fullscreen();
        impl_->sync_bounds(*nw);
    }
}

void SdlPlatform::toggle_maximized(Window* window) {
    auto* nw = impl_->find(window);
    if (!nw) return;
    if (SDL_GetWindowFlags(nw->sdl) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(nw->sdl);
    else SDL_MaximizeWindow(nw->sdl);
}

std::optional<Bounds> SdlPlatform::window_bounds(Window* window) const {
    auto* nw = impl_->find(window);
    if (!nw) return std::nullopt;
    int x, y, w, h;
    SDL_GetWindowPosition(nw->sdl, &x, &y);
    SDL_GetWindowSize(nw->sdl, &w, &h);
    const float k = nw->units;
    return bounds(x / k, y / k, w / k, h / k);
}

std::optional<std::string> SdlPlatform::window_display(Window* window) const {
    auto* nw = impl_->find(window);
    if (!nw) return std::nullopt;
    int i = SDL_GetWindowDisplayIndex(nw->sdl);
    auto ds = displays();
    if (i < 0 || static_cast<std::size_t>(i) >= ds.size()) return std::nullopt;
    return ds[static_cast<std::size_t>(i)].id;
}

void SdlPlatform::quit() {
    impl_->quitting = true;
    push_wake();
}

void SdlPlatform::wake() { push_wake(); }

void SdlPlatform::run() {
    using Clock = std::chrono::steady_clock;
    // Frames asked for by animations, timers and background results come at
    // most once per display refresh; a frame after input the window acted on
    // is drawn at once. Without the pacing an animation that steps once per
    // frame (the caret gliding to its new place) would take a frame after every
    // wake-up and every key release.
    constexpr auto frame_interval = std::chrono::milliseconds(16);
    auto& im = *impl_;
    std::optional<Clock::time_point> next_frame;  // when a window waits for its next frame
    // Work spawned before the loop starts (such as opening the first window)
    // runs on its first turn, so a program may open its windows from a task.
    im.dispatcher->inner.run_ready();
    while (!im.quitting && !im.windows.empty()) {
        SDL_Event e;
        bool got = false;
        // Until the next frame is due or the dispatcher has work: queued work
        // (posted on this thread meanwhile) makes it a poll. A wait that ends a
        // little early finds nothing due and waits again.
        std::optional<Clock::time_point> until = next_frame;
        if (auto due = im.dispatcher->inner.next_due()) until = until ? std::min(*until, *due) : *due;
        if (im.a11y) {
            if (auto glib = im.a11y->before_wait()) {
                auto due = Clock::now() + *glib;
                until = until ? std::min(*until, due) : due;
            }
        }
        if (!until) {
            got = SDL_WaitEvent(&e);
        } else {
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
            got = SDL_WaitEventTimeout(&e, static_cast<int>(std::clamp<long long>(wait, 0, 60'000)));
        }
        bool input = false;
        if (got) input = im.handle(e) || input;
        // The wait read what the X server had sent: the rest of the queue is
        // taken without asking the server again (SDL_PollEvent would, once per
        // event); what arrives meanwhile wakes the next wait.
        while (!im.quitting && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            input = im.handle(e) || input;
        if (im.a11y) im.a11y->after_wait();
        im.dispatcher->inner.run_ready();
        next_frame.reset();
        std::vector<Uint32> ids;
        for (auto& [id, nw] : im.windows) ids.push_back(id);
        bool text_input = false;
        const auto now = Clock::now();
        for (Uint32 id : ids) {
            NativeWindow* nw = im.by_id(id);
            if (!nw) continue;
            im.sync_bounds(*nw);
            auto due_at = nw->last_frame ? *nw->last_frame + frame_interval : now;
            bool drew = false;
            // A first pass that measured itself is drawn again before it is shown.
            if (input || now >= due_at) drew = draw_for_showing(*nw->window) > 0;
            if (drew && im.a11y && im.a11y->active()) im.a11y->frame_drawn(*nw->window);
            if (drew || nw->painted_frame != nw->window->frame_count()) {
                im.present(*nw);
                nw->last_frame = now;
                due_at = now + frame_interval;
            }
            text_input = im.update_text_input(*nw) || text_input;
            if (nw->window->is_dirty()) next_frame = next_frame ? std::min(*next_frame, due_at) : due_at;
        }
        im.text_input.set(text_input);
    }
}

}  // namespace platform
