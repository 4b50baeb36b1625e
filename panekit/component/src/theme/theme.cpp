/*
 * Builds the component theme and keeps it in step with its configs. A Theme holds one shared
 * config for light and one for dark; apply_config files a config in its slot and copies its
 * settings over the live values, and switch_mode does so for the slot of the requested mode.
 */
#include "component/theme/theme.hpp"

#include "platform/log.hpp"

#include <cmath>

namespace component {

Theme Theme::from(const theme::ThemeColor& colors) {
    Theme t;
    t.colors = colors;
    t.tokens = theme::ThemeTokens::from(colors);
    t.highlight_theme = HighlightTheme::default_light();
    // Both slots get an empty config, not null, because reload_from reads their names unchecked.
    t.light_theme = std::make_shared<const theme::ThemeConfig>();
    t.dark_theme = std::make_shared<const theme::ThemeConfig>();
    return t;
}

Theme Theme::default_theme() { return from(theme::ThemeColor{}); }

// Fills the slots only; colors and tokens stay at their defaults until a config is applied.
Theme Theme::initial(const theme::ThemeRegistry& registry) {
    Theme t = default_theme();
    t.light_theme = registry.default_light_theme();
    t.dark_theme = registry.default_dark_theme();
    return t;
}

namespace {

// Zero, negative and non-finite sizes would make text vanish or break layout.
bool usable_size(const std::optional<float>& size) { return size && std::isfinite(*size) && *size > 0.0f; }

}  // namespace

// Settings the config omits keep their current value: after a theme with radius 8, one without a
// radius still shows 8. The handle must not be null.
void Theme::apply_config(const SharedTheme& config) {
    const SharedTheme keep = config;  // the slot may hold the only other handle
    const theme::ThemeConfig& c = *keep;
    (c.mode == ThemeMode::dark ? dark_theme : light_theme) = keep;

    if (c.highlight) highlight_theme = std::make_shared<const HighlightTheme>(c.name, c.mode, *c.highlight);
    const auto defaults = c.mode == ThemeMode::dark ? theme::ThemeColor::dark() : theme::ThemeColor::light();
    if (usable_size(c.font_size)) font_size = *c.font_size;
    if (c.font_family) font_family = *c.font_family;
    if (c.mono_font_family) mono_font_family = *c.mono_font_family;
    if (usable_size(c.mono_font_size)) mono_font_size = *c.mono_font_size;
    if (c.radius) radius = static_cast<float>(*c.radius);
    if (c.radius_lg) radius_lg = static_cast<float>(*c.radius_lg);
    if (c.shadow) shadow = *c.shadow;
    tokens = colors.apply_config(c, *defaults);
    mode = c.mode;
}

void Theme::switch_mode(ThemeMode new_mode, theme::mono_font::DefaultMonoFont& mono_cell,
                        const theme::mono_font::InstalledFamilies& installed) {
    mode = new_mode;
    const SharedTheme config = slot(new_mode);
    apply_config(config);
    // Must follow apply_config, which may have just replaced mono_font_family.
    mono_font_family = theme::mono_font::resolve_default_mono_font(mono_font_family, mono_cell, installed);
}

// Swaps handles by name and keeps the old one when the name is gone. Live values do not change
// until a config is applied.
ThemeMode Theme::reload_from(const theme::ThemeRegistry& registry) {
    if (auto it = registry.themes.find(light_theme->name); it != registry.themes.end()) light_theme = it->second;
    if (auto it = registry.themes.find(dark_theme->name); it != registry.themes.end()) dark_theme = it->second;
    platform::log::info("component::theme", "Reload active theme: \"{}\"", slot(mode)->name);
    return mode;
}

}  // namespace component
