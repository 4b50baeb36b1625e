#pragma once
// The active component theme: the resolved colours and tokens of the theme in
// force, fonts, radii and switches, and the theme filed for each mode.
//
// It lives as an application global; `theme::init` creates it with the theme
// registry, and `Theme::change` is the one switch every theme change ends in.

#include "component/theme/mono_font.hpp"
#include "component/theme/registry.hpp"
#include "component/theme/schema.hpp"
#include "component/theme/theme_color.hpp"
#include "base/theme.hpp"
#include "platform/color.hpp"

#include <functional>
#include <optional>
#include <string>

namespace platform {
class App;
class Window;
}  // namespace platform

namespace component {

using theme::SharedTheme;
using theme::ThemeMode;

class Theme {
public:
    theme::ThemeTokens tokens;
    std::string font_family = ".SystemUIFont";
    std::string mono_font_family = std::string(theme::mono_font::kDefaultMonoFamily);
    // Colours of code in editors and code blocks: the last applied theme's
    // highlight part (a theme without one keeps the current), default-light's at first.
    SharedHighlightTheme highlight_theme;
    SharedTheme light_theme;  // the theme in force for light mode
    SharedTheme dark_theme;   // the theme in force for dark mode
    theme::ThemeColor colors;
    platform::Hsla transparent = platform::transparent_black();
    float font_size = 16.0f;       // pixels
    float mono_font_size = 13.0f;  // pixels
    float radius = 6.0f;
    float radius_lg = 8.0f;
    ThemeMode mode = ThemeMode::light;
    bool shadow = true;
    bool focus_ring_halo = true;
    // How scrollbars show by default; `theme::init` sets it from the system.
    base::ScrollbarShow scrollbar_show = base::ScrollbarShow::Scrolling;

    // The initial values with `colors`; both slots hold an empty light theme.
    static Theme from(const theme::ThemeColor& colors);
    // `from` an all-transparent colour set.
    static Theme default_theme();
    // The theme the first switch starts from: `default_theme` with the
    // registry's default themes in the two slots.
    static Theme initial(const theme::ThemeRegistry& registry);

    // Applies one theme: files it in the slot of its own mode, takes its
    // highlight part as the highlight theme (named after it, of its mode),
    // copies the options it sets (an absent one keeps the current value; a font
    // size that is not above zero is ignored), resolves every colour against
    // the default set of its mode, and takes its mode.
    void apply_config(const SharedTheme& config);

    // The core of a theme switch: takes `mode`, applies the theme of that
    // mode's slot and replaces the default monospace family by the installed one.
    void switch_mode(ThemeMode mode, theme::mono_font::DefaultMonoFont& mono_cell,
                     const theme::mono_font::InstalledFamilies& installed);

    // After a registry change: each slot takes the registered theme of its name,
    // when there is one. Returns the mode to switch to.
    ThemeMode reload_from(const theme::ThemeRegistry& registry);

    // The base layer's design tokens derived from this theme; pure.
    base::TypographyTokens typography_tokens() const;
    base::SemanticThemeTokens semantic_tokens() const;
    base::Theme base_theme() const;

    // The active theme global; `theme::init` must have run.
    static const Theme& global(const platform::App& app);

    // Switches the active theme to `mode`: creates the global on first use (from
    // the registry's default themes), applies the theme of that mode's slot,
    // picks the installed monospace family, installs the base theme tokens
    // derived from it, and refreshes `window` when given.
    static void change(ThemeMode mode, platform::Window* window, platform::App& app);

    // The theme filed for `mode`.
    const SharedTheme& slot(ThemeMode mode) const { return mode == ThemeMode::dark ? dark_theme : light_theme; }
};

}  // namespace component

namespace theme {

// Start-up of the theme system: the registry global with the embedded default
// themes and its reload observer, then the active theme switched to light.
// Running it again keeps what exists (the registry with the user's themes, the
// active theme with its mode, slots and tokens): the kit start-up runs on every
// keymap reload.
void init(platform::App& app);

}  // namespace theme
