#pragma once
// How the settings window applies a change: the settings global is changed in
// place, settings.json is written at once, and the four font values are copied
// into the active theme. There is no apply step and nothing to undo: closing
// the window keeps every change. The rest of the application follows by
// observing `SettingsGlobal`. UI thread only.
#include <functional>

#include "org_core/settings.hpp"

namespace platform {
class App;
}

namespace quorvel {

// Writes the settings global to settings.json and copies the interface and
// buffer font families and sizes into the active theme. A failed write is
// logged ("Failed to save settings: {}") and the in-memory change stays in
// force; the theme is updated either way. Never fails its caller.
void save_and_apply_settings(platform::App& app);

// What every setter of the settings window does: `change` edits the settings
// global, then `save_and_apply_settings` runs.
void change_settings(platform::App& app, const std::function<void(settings::AppSettings&)>& change);

}  // namespace quorvel
