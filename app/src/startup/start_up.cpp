/*
 * Builds the running application step by step and holds the one rule for choosing between dark and
 * light. The settings are loaded once; that copy goes into `SettingsGlobal` and also drives the
 * theme, the fonts and the first menu bar. `choose_theme_mode` serves both start-up and later
 * desktop switches, so the two agree. The returned `StartedApp` owns the handlers and the main
 * view's cell, while the task that opens the window holds the cell weakly, so the caller must keep
 * the result.
 */
#include "startup/start_up.hpp"

#include <chrono>
#include <filesystem>

#include "actions/actions.hpp"
#include "component/theme/registry.hpp"
#include "interceptor/keystroke_interceptor.hpp"
#include "keymap/key_bindings.hpp"
#include "keymap/keymap_watcher.hpp"
#include "keymap/universal_argument.hpp"
#include "menu/build_menus.hpp"
#include "org_core/keymap_utils.hpp"
#include "org_core/settings.hpp"
#include "org_core/state.hpp"
#include "org_editor/org_highlight.hpp"
#include "org_editor/prefix_arg.hpp"
#include "platform/app.hpp"
#include "platform/log.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/services.hpp"
#include "globals/app_globals.hpp"
#include "startup/global_actions.hpp"
#include "kit/kit_init.hpp"
#include "kit/theme_fonts.hpp"
#include "kit/user_themes.hpp"
#include "main_view_port/main_view_port.hpp"
#include "update/update_checks.hpp"
#include "windows/main_window.hpp"
#include "windows/main_window_options.hpp"
#include "window_host/window_host.hpp"

namespace quorvel {

namespace {

constexpr const char* start_up_log_target = "quorvel::startup";

// Looks the user's themes up by name, so it must run after `load_user_themes` has had its turn
// with the registry. A theme name that is unset or not in the registry leaves that slot's theme in
// place.
void apply_theme(platform::App& app, const settings::AppSettings& s) {
    auto mode = choose_theme_mode(settings::AppState::load_theme_mode(), s.theme.mode,
                                  app.services().preferences.dark_appearance);
    const theme::ThemeRegistry& registry = theme::ThemeRegistry::global(app);
    auto find = [&](const std::optional<std::string>& name) -> theme::SharedTheme {
        if (!name) return nullptr;
        auto it = registry.themes.find(*name);
        return it == registry.themes.end() ? nullptr : it->second;
    };
    theme::SharedTheme light = find(s.theme.light);
    theme::SharedTheme dark = find(s.theme.dark);
    component::Theme::change(mode, nullptr, app);
    app.update_global<component::Theme>([&](component::Theme& t, platform::App&) {
        if (light) t.light_theme = light;
        if (dark) t.dark_theme = dark;
    });
    // The light and dark slots were replaced after the first switch, so the mode is applied once
    // more to make the active theme come from them.
    component::Theme::change(mode, nullptr, app);
}

}  // namespace

component::ThemeMode choose_theme_mode(const std::optional<std::string>& state_mode, const std::string& settings_mode,
                                       bool system_dark) {
    // A saved state wins whenever it is present, even if its text names no mode. With state
    // "system", settings "dark" and a light desktop, the settings are not consulted and the result
    // is light.
    const std::string& text = state_mode ? *state_mode : settings_mode;
    if (text == "dark") return component::ThemeMode::dark;
    if (text == "light") return component::ThemeMode::light;
    return system_dark ? component::ThemeMode::dark : component::ThemeMode::light;
}

// Reads the saved mode again on each call, because `handle_toggle_theme` writes it while the
// program runs. After such a toggle the text is "dark" or "light", so a desktop switch gives the
// mode already active and returns early.
void follow_desktop_appearance(platform::App& app) {
    const settings::AppSettings& s = in_memory_settings(app);
    const auto mode = choose_theme_mode(settings::AppState::load_theme_mode(), s.theme.mode,
                                        app.services().preferences.dark_appearance);
    if (component::Theme::global(app).mode == mode) return;
    component::Theme::change(mode, nullptr, app);
    // The mode switch applied the theme's own fonts; the user's choice wins.
    apply_theme_fonts(app, s);
}

const std::vector<std::string>& embedded_font_files() {
    // The faces the build converts from the monospace family's package.
    static const std::vector<std::string> files{
        "IBMPlexMono-Regular.ttf", "IBMPlexMono-Bold.ttf",     "IBMPlexMono-Italic.ttf", "IBMPlexMono-BoldItalic.ttf",
        "IBMPlexMono-Medium.ttf",  "IBMPlexMono-SemiBold.ttf", "IBMPlexMono-Light.ttf"};
    return files;
}

bool embedded_fonts_present(const std::string& folder) {
    // With the error code overload, a file whose status cannot be read counts as missing instead
    // of throwing.
    std::error_code ec;
    for (const std::string& f : embedded_font_files())
        if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / f, ec)) return false;
    return true;
}

StartedApp start_up(platform::App& app, WindowHost& host) {
    StartedApp started;
    // Settings, and the slot the settings window will use.
    (void)settings::AppSettings::write_defaults_if_missing();
    settings::AppSettings loaded = settings::AppSettings::load();
    app.set_global(SettingsGlobal{loaded});
    app.set_global(SettingsWindowGlobal{});
    // Only the address is stored, and the task below captures the host by reference, so the host
    // must outlive both.
    app.set_global(WindowHostGlobal{&host});

    // The backend registered the bundled faces with the text system. Without
    // them the text system falls back to the desktop's monospace and interface
    // fonts; the log says so, since the editor then looks different.
    if (const std::string fonts = platform::bundled_font_dir(); !embedded_fonts_present(fonts))
        platform::log::warn(start_up_log_target,
                            "The bundled fonts are missing from \"{}\"; using the system's monospace and interface fonts",
                            fonts);

    init_widget_kit(app);
    load_user_themes(app);
    apply_theme(app, loaded);
    org_highlight::register_language();
    apply_theme_fonts(app, loaded);

    app.set_global(UaGlobal{});
    app.set_global(org_editor::PrefixArg{});
    started.handlers.push_back(install_keystroke_interceptor(app));

    keymap_utils::write_keymap_template_if_missing();
    // A keymap error does not stop start-up: it is logged, and the watcher starts either way.
    if (auto error = register_keybindings(app)) platform::log::error(start_up_log_target, "Keymap load error: {}", *error);
    start_keymap_watcher(app);

    // No main view exists yet, so the four panel flags are passed as false.
    platform::set_menus(app, build_menus(loaded.focus_mode, loaded.line_numbers, false, false, false, false,
                                          loaded.syntax_highlighting));
    for (platform::Subscription& s : register_global_actions(app)) started.handlers.push_back(std::move(s));

    platform::NativeWindowOptions options = main_window_options(settings::AppState::load(), host.displays());
    started.main_view_cell = std::make_shared<MainViewCell>();
    // The detached tasks must not keep the cell alive. If `StartedApp` is dropped before the first
    // task runs, `lock` gives null and no window opens.
    std::weak_ptr<MainViewCell> cell = started.main_view_cell;
    app.spawn([&host, options, cell](platform::App& a) {
           auto c = cell.lock();
           if (!c) return;
           auto main = open_main_window(a, host, options, *c);
           if (!main) platform::fatal("Failed to open window");
           // The five seconds count from the opened window, not from the start of `start_up`. A
           // cell that is gone by then means no check.
           a.spawn_after(std::chrono::seconds(5), [cell](platform::App& a2) {
                if (auto c2 = cell.lock()) run_automatic_update_check(a2, std::move(c2));
            }).detach();
       })
        .detach();
    return started;
}

}  // namespace quorvel
