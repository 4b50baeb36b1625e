#pragma once
// Every theme the application knows, by name, and the default theme of each
// mode. Themes are only ever added: the first registration of a name wins, so
// the embedded defaults can never be replaced.

#include "component/theme/schema.hpp"
#include "component/theme/theme_color.hpp"
#include "platform/result.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {
class App;
}  // namespace platform

namespace theme {

// A theme shared between the registry and the active theme; never changed once shared.
using SharedTheme = std::shared_ptr<const ThemeConfig>;

class ThemeRegistry {
public:
    std::unordered_map<ThemeMode, SharedTheme> default_themes;
    std::unordered_map<std::string, SharedTheme> themes;  // names compared exactly

    // A registry holding the embedded default set ("default-light", "default-dark")
    // as the default themes and as the registered themes. A damaged embedded set
    // ends the program ("failed to parse default theme.").
    static ThemeRegistry with_default_themes();

    // Registers the themes of one theme-file text. A text that does not read
    // registers nothing and returns the read error; a theme whose name is taken
    // is dropped silently. The default themes never change.
    platform::Result<void> load_themes_from_str(std::string_view text);

    // Display order: default themes first, then light before dark, then by
    // lower-cased name.
    std::vector<const SharedTheme*> sorted_themes() const;

    // The registry global; `theme::init` must have run.
    static const ThemeRegistry& global(const platform::App& app);
    // Changes the registry global through `f`. When the update ends, the reload
    // observer re-reads the active theme's slots by name and switches again
    // (whether or not anything changed).
    static void global_mut(platform::App& app, const std::function<void(ThemeRegistry&)>& f);

    // Ends the program when the entry is missing ("no entry found for key").
    const SharedTheme& default_light_theme() const;
    const SharedTheme& default_dark_theme() const;
};

// The embedded default theme set, read once (a damaged one ends the program
// with "Failed to parse themes/default.json").
struct DefaultThemeColors {
    std::shared_ptr<const ThemeColor> colors;
    // Named and of the mode of its theme; every style unset when the theme has no highlight part.
    component::SharedHighlightTheme highlight;
};
const DefaultThemeColors& default_theme_colors(ThemeMode mode);

}  // namespace theme
