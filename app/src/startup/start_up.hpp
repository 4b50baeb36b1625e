#pragma once
// Start-up: runs once on the UI thread after the application object exists,
// and brings the process to a running application in a fixed order: the
// settings (template written when missing, loaded into `SettingsGlobal`), the
// embedded fonts, the widget kit, the user's themes and the theme mode, the
// Org language, the fonts of the theme, the key-handling globals, the key
// bindings and their watcher, the menu bar, the application-level action
// handlers, and finally the main window's options from the saved state,
// handed to the start-up task that opens the window on the executor's next
// turn. Nothing here fails towards the caller except the fatal stop "Failed
// to open window"; missing bundled fonts are a warning in the log.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "component/theme/theme.hpp"
#include "platform/subscription.hpp"

namespace platform {
class App;
}

namespace quorvel {

class WindowHost;
class MainViewCell;

// "dark" and "light" (exactly) choose that mode; anything else follows the system.
component::ThemeMode choose_theme_mode(const std::optional<std::string>& state_mode,
                                       const std::string& settings_mode, bool system_dark);

// After the desktop switched between light and dark: a theme mode that follows
// the system (neither "dark" nor "light" in the state or the settings) switches
// the active theme, keeping the user's fonts. Other modes stay as they are.
void follow_desktop_appearance(platform::App& app);

// The seven monospace faces that must be present in the bundled font folder.
const std::vector<std::string>& embedded_font_files();
// Whether each of them is in `folder`.
bool embedded_fonts_present(const std::string& folder);

// What start-up leaves behind for the life of the application.
struct StartedApp {
    std::vector<platform::Subscription> handlers;
    std::shared_ptr<MainViewCell> main_view_cell;
};

StartedApp start_up(platform::App& app, WindowHost& host);

}  // namespace quorvel
