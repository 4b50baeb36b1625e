/*
 * Edits the settings global, writes it to disk, then updates the theme's fonts, in that order.
 */
#include "settings_panel/apply_settings.hpp"

#include "platform/app.hpp"
#include "platform/log.hpp"
#include "globals/app_globals.hpp"
#include "kit/theme_fonts.hpp"

namespace quorvel {

void save_and_apply_settings(platform::App& app) {
    // The write and the theme both use this one copy, so they get the same values.
    const settings::AppSettings copy = in_memory_settings(app);
    if (auto saved = copy.save(); !saved)
        platform::log::error("quorvel::settings_panel", "Failed to save settings: {}", saved.error().message());
    apply_theme_fonts(app, copy);
}

void change_settings(platform::App& app, const std::function<void(settings::AppSettings&)>& change) {
    app.update_global<SettingsGlobal>([&](SettingsGlobal& g, platform::App&) { change(g.settings); });
    save_and_apply_settings(app);
}

}  // namespace quorvel
