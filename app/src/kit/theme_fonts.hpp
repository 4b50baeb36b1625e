#pragma once
// The settings' interface and buffer font families and sizes copied into the
// active theme. Start-up, the theme toggle and the settings window all end a
// change of theme or fonts with this one copy. A buffer family the text
// system cannot draw gives the bundled monospace face instead.
#include "component/theme/mono_font.hpp"

namespace platform {
class App;
}
namespace settings {
struct AppSettings;
}

namespace quorvel {

void apply_theme_fonts(platform::App& app, const settings::AppSettings& settings);

// Whether the application's text system draws a family (for the font lists
// of the Appearance page as for the editor).
theme::mono_font::FamilyAvailable drawable_family(platform::App& app);

}  // namespace quorvel
