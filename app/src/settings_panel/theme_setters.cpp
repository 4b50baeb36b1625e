/*
 * Applies the theme choices of the settings to the running window and saves them. Each setter
 * first writes its value into `SettingsGlobal`, then calls `switch_to_stored_mode`, which reads
 * the mode back from there, and saves last. The remaining functions turn stored text into an
 * appearance and back, and list the themes to choose from.
 */
#include "settings_panel/theme_setters.hpp"

#include <optional>

#include "component/theme/registry.hpp"
#include "org_core/state.hpp"
#include "platform/app.hpp"
#include "platform/services.hpp"
#include "settings_panel/apply_settings.hpp"
#include "globals/app_globals.hpp"

namespace quorvel {

namespace {

using component::ThemeMode;

// The mode is taken from the settings in memory, so a new mode must be written there before this
// call.
void switch_to_stored_mode(platform::App& app) {
    component::Theme::change(appearance_for_mode(in_memory_settings(app).theme.mode, app), nullptr, app);
}

// Stores the name of one mode's theme; a registered theme of that name
// becomes the active theme's theme for that mode.
void set_mode_theme(ThemeMode mode, const std::string& name, platform::App& app) {
    // The name is stored even when the registry has no such theme; the active theme then keeps the
    // one it had for this mode.
    app.update_global<SettingsGlobal>([&](SettingsGlobal& g, platform::App&) {
        (mode == ThemeMode::dark ? g.settings.theme.dark : g.settings.theme.light) = name;
    });
    const auto& themes = theme::ThemeRegistry::global(app).themes;
    if (auto it = themes.find(name); it != themes.end()) {
        theme::SharedTheme found = it->second;
        app.update_global<component::Theme>([&](component::Theme& t, platform::App&) {
            (mode == ThemeMode::dark ? t.dark_theme : t.light_theme) = found;
        });
    }
    // Must follow the update above, so that the switch finds the newly chosen theme in place.
    switch_to_stored_mode(app);
    save_and_apply_settings(app);
}

}  // namespace

ThemeMode appearance_for_mode(const std::string& mode, platform::App& app) {
    if (mode == "dark") return ThemeMode::dark;
    if (mode == "light") return ThemeMode::light;
    return app.services().preferences.dark_appearance ? ThemeMode::dark : ThemeMode::light;
}

// With "system" stored on a dark system, a dark window gives "system" and a window toggled to
// light gives "light".
std::string mode_in_effect(const std::string& stored, ThemeMode active, bool system_dark) {
    const bool dark = active == ThemeMode::dark;
    if (stored != "dark" && stored != "light" && dark == system_dark) return stored;
    return dark ? "dark" : "light";
}

void set_theme_mode(const std::string& mode, platform::App& app) {
    app.update_global<SettingsGlobal>([&](SettingsGlobal& g, platform::App&) { g.settings.theme.mode = mode; });
    switch_to_stored_mode(app);
    settings::AppState::save_theme_mode(mode);
    save_and_apply_settings(app);
}

void set_light_theme(const std::string& name, platform::App& app) { set_mode_theme(ThemeMode::light, name, app); }

void set_dark_theme(const std::string& name, platform::App& app) { set_mode_theme(ThemeMode::dark, name, app); }

std::vector<component::DropdownChoice> theme_choices(ThemeMode mode, const platform::App& app) {
    std::vector<component::DropdownChoice> out;
    for (const theme::SharedTheme* t : theme::ThemeRegistry::global(app).sorted_themes()) {
        if ((*t)->mode != mode) continue;
        const std::string& name = (*t)->name;
        std::string label = name == "default-light" ? "Default Light" : name == "default-dark" ? "Default Dark" : name;
        out.emplace_back(name, std::move(label));
    }
    return out;
}

}  // namespace quorvel
