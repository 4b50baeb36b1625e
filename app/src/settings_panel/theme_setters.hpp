#pragma once
// The Appearance page's theme choices. The mode and the two theme names are
// stored in the settings; the active theme follows at once: the mode's
// appearance is switched to ("system" follows the platform's appearance
// preference, light when it is unknown), and a chosen theme name that the
// registry holds becomes the active theme of its mode. A theme chosen for the
// mode not shown is stored and shown only once that mode is. UI thread only.
#include <string>

#include "component/setting/field.hpp"
#include "component/theme/theme.hpp"

namespace platform {
class App;
}

namespace quorvel {

// "dark" and "light" name their appearance; anything else follows the system.
component::ThemeMode appearance_for_mode(const std::string& mode, platform::App& app);

// What the Mode dropdown shows: the stored mode while the window shows it
// ("system" while the appearance is the system's), else the mode in effect
// (the View menu's theme toggle switches the window without the settings).
std::string mode_in_effect(const std::string& stored, component::ThemeMode active, bool system_dark);

// Stores the mode in settings.json and in the state file, and switches to it.
void set_theme_mode(const std::string& mode, platform::App& app);
// Store the theme of one mode and switch to the stored mode's appearance.
void set_light_theme(const std::string& name, platform::App& app);
void set_dark_theme(const std::string& name, platform::App& app);

// The registered themes of `mode` in the registry's display order, each
// labelled with its name ("Default Light" and "Default Dark" for the two
// built-in ones).
std::vector<component::DropdownChoice> theme_choices(component::ThemeMode mode, const platform::App& app);

}  // namespace quorvel
