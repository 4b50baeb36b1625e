#pragma once
// The pages of the settings window, each a function building one page from
// the settings in force; `SettingsPanel::setting_pages` puts them in order and
// hands in what the panel keeps (the rows it draws itself, the model names).
// Every field writes its change through `change_settings` at once. UI thread
// only.
#include <string>
#include <vector>

#include "component/setting/page.hpp"

namespace platform {
class App;
}

namespace quorvel {

// The default-folder row, drawn by the panel, and the animations switch.
component::SettingPage general_page(component::SettingItem default_folder_row);
// Theme mode and names, the font families and sizes.
// A font family that is not installed is listed as "Fira Code (not installed)".
component::SettingPage appearance_page(platform::App& app);
component::SettingPage editor_page();
component::SettingPage graph_view_page();
// Not resettable: its one custom row is the key-binding editor.
component::SettingPage keymap_settings_page(component::SettingItem keymap_editor);
// `models`: the installed models offered after "(auto-detect)".
component::SettingPage ai_page(const std::vector<std::string>& models);
component::SettingPage export_page();

}  // namespace quorvel
