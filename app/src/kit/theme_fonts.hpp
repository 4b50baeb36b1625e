#pragma once
// The settings' interface and buffer font families and sizes copied into the
// active theme. Start-up, the theme toggle and the settings window all end a
// change of theme or fonts with this one copy.
namespace platform {
class App;
}
namespace settings {
struct AppSettings;
}

namespace quorvel {

void apply_theme_fonts(platform::App& app, const settings::AppSettings& settings);

}  // namespace quorvel
