/*
 * Builds the "Appearance" page from a theme group and a font group. The theme rows read the
 * settings global themselves and write through the theme setters, since what they show can differ
 * from what is stored. The font rows bind directly to members of `AppSettings`. The lists of
 * themes and fonts are worked out when the page is built, with `app` supplying the themes and the
 * text system's answers.
 */
#include "component/setting/fields/number_options.hpp"
#include "kit/theme_fonts.hpp"
#include "platform/services.hpp"
#include "settings_panel/pages.hpp"
#include "settings_panel/setting_fields.hpp"
#include "settings_panel/theme_setters.hpp"

namespace quorvel {

namespace {

using component::SettingField;
using component::SettingFieldType;
using component::SettingItem;
using settings::AppSettings;

// A theme-name dropdown: no default, so "Reset All" leaves it alone.
SettingItem theme_item(const char* title, const char* description, component::ThemeMode mode,
                       const platform::App& app) {
    // Both callbacks below capture this flag by value, because they run after this function has
    // returned.
    bool dark = mode == component::ThemeMode::dark;
    return SettingItem(title, SettingField<std::string>(
                                  SettingFieldType::Dropdown(theme_choices(mode, app)),
                                  [dark](platform::App& a) {
                                      // An unset theme is shown under a fallback name,
                                      // "default-dark" or "default-light" according to the row.
                                      // The getter stores nothing, so the setting stays unset
                                      // until a theme is picked.
                                      const auto& t = in_memory_settings(a).theme;
                                      return dark ? t.dark.value_or("default-dark") : t.light.value_or("default-light");
                                  },
                                  [dark](std::string name, platform::App& a) {
                                      // One row writes only its own side: the light row never
                                      // touches the dark theme's name, whichever mode is in force.
                                      dark ? set_dark_theme(name, a) : set_light_theme(name, a);
                                  }))
        .description(std::string(description));
}

}  // namespace

// The families offered, each marked when the text system cannot draw it (the
// editor then shows the bundled monospace face, the interface the desktop's).
DropdownChoices font_choices(const std::vector<const char*>& families, platform::App& app) {
    // Fetched once for the list, then asked about each family in turn.
    const auto drawable = drawable_family(app);
    DropdownChoices out = same_label_choices(families);
    // Only the label is altered; the value stays the plain family name. If "Menlo" cannot be
    // drawn, the entry reads "Menlo (not installed)", yet picking it still stores "Menlo".
    for (auto& [value, label] : out)
        if (!drawable(value.str())) label = component::SharedString(label.str() + " (not installed)");
    return out;
}

// `app` is taken by mutable reference because `font_choices` needs it that way; `theme_item` is
// content with a const one.
component::SettingPage appearance_page(platform::App& app) {
    // One range, 8 to 72, is shared by the buffer, interface and minibuffer sizes, so a change
    // here moves all three.
    const component::NumberFieldOptions font_size{std::nullopt, 8, 72, 1};
    // The mode field is the one row of the theme group with a default, taken from a fresh
    // `AppSettings`.
    SettingItem mode("Mode",
                     SettingField<std::string>(
                         SettingFieldType::Dropdown({{"light", "Light"}, {"dark", "Dark"}, {"system", "System"}}),
                         [](platform::App& a) {
                             // The value shown is worked out from three inputs: the stored mode,
                             // the mode of the active theme and the desktop's dark preference. The
                             // dropdown can therefore show something other than the bare stored
                             // string.
                             return mode_in_effect(in_memory_settings(a).theme.mode, component::Theme::global(a).mode,
                                                   a.services().preferences.dark_appearance);
                         },
                         [](std::string m, platform::App& a) { set_theme_mode(m, a); })
                         .default_value(AppSettings{}.theme.mode));
    auto theme = component::SettingGroup()
                     .title("Theme")
                     .item(std::move(mode).description(std::string(
                         "Choose whether to use the selected light or dark theme, or to follow your OS appearance "
                         "configuration.")))
                     .item(theme_item("Light Theme",
                                      "The theme to use when mode is set to light, or when mode is set to system and "
                                      "it is in light mode.",
                                      component::ThemeMode::light, app))
                     .item(theme_item("Dark Theme",
                                      "The theme to use when mode is set to dark, or when mode is set to system and it "
                                      "is in dark mode.",
                                      component::ThemeMode::dark, app));
    // Each family list is checked separately through `font_choices`. The two family rows and the
    // three size rows name their setting by member pointer, so the row helpers need no getter or
    // setter written out here.
    auto font =
        component::SettingGroup()
            .title("Font")
            .item(
                dropdown_item("Buffer Font Family", "Font for the editor buffer", &AppSettings::buffer_font_family,
                              font_choices({"SF Mono", "Menlo", "Monaco", "Fira Code", "JetBrains Mono", "Source Code Pro",
                                            "IBM Plex Mono", "Cascadia Code", "Inconsolata"},
                                           app)))
            .item(number_item("Buffer Font Size", "Font size for buffer text (px)", &AppSettings::buffer_font_size,
                              font_size))
            .item(dropdown_item("UI Font Family", "Font for UI elements", &AppSettings::ui_font_family,
                                font_choices({"SF Pro Text", "SF Pro Display", "Helvetica Neue", "Inter", "IBM Plex Sans",
                                              "Segoe UI", "Roboto", "Open Sans", "Noto Sans"},
                                             app)))
            .item(number_item("UI Font Size", "Font size for UI text (px)", &AppSettings::ui_font_size, font_size))
            .item(number_item("Minibuffer Font Size", "Font size for the minibuffer (px)",
                              &AppSettings::minibuffer_font_size, font_size));
    return component::SettingPage("Appearance")
        .icon(component::Icon().source(component::IconSource::Path("icons/palette.svg")))
        .groups({std::move(theme), std::move(font)});
}

}  // namespace quorvel
