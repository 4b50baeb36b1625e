/*
 * Holds the themes known by name and the built-in colours for each mode. with_default_themes
 * parses the embedded theme set into a registry that load_themes_from_str can then extend, and
 * sorted_themes lists the result in a fixed order. Separately, a process-wide table resolves the
 * same embedded set into full colours and highlight themes, which the static light and dark
 * accessors share. An embedded set that fails to parse aborts the process, while loaded text only
 * returns an error.
 */
#include "component/theme/registry.hpp"

#include "platform/unicode.hpp"
#include "theme/embedded.hpp"
#include "theme/fatal.hpp"

#include <algorithm>

namespace theme {

ThemeRegistry ThemeRegistry::with_default_themes() {
    auto set = ThemeSet::parse(embedded::default_theme_json());
    if (!set.ok()) detail::fatal("failed to parse default theme.: " + set.error().full_message());
    ThemeRegistry registry;
    for (auto& config : set->themes) {
        const ThemeMode mode = config.mode;
        // If the set has two themes of one mode, the later replaces the earlier, and only the
        // survivor is registered by name below.
        registry.default_themes[mode] = std::make_shared<const ThemeConfig>(std::move(config));
    }
    for (const auto& [mode, theme] : registry.default_themes) registry.themes[theme->name] = theme;
    return registry;
}

platform::Result<void> ThemeRegistry::load_themes_from_str(std::string_view text) {
    auto set = ThemeSet::parse(text);
    if (!set.ok()) return set.error();
    for (auto& config : set->themes) {
        // The first theme under a name stays, so loaded text cannot replace a built-in one.
        if (themes.contains(config.name)) continue;
        // Copied first because moving config may empty its name.
        std::string name = config.name;
        themes.emplace(std::move(name), std::make_shared<const ThemeConfig>(std::move(config)));
    }
    return platform::success();
}

// Orders defaults first, then light before dark, then by lowercased name. The pointers refer into
// `themes`, so they last only while those entries do.
std::vector<const SharedTheme*> ThemeRegistry::sorted_themes() const {
    struct Item {
        const SharedTheme* theme;
        std::string lowered;
    };
    std::vector<Item> items;
    items.reserve(themes.size());
    for (const auto& [name, theme] : themes) items.push_back({&theme, platform::unicode::to_lower(name)});
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        const ThemeConfig& x = **a.theme;
        const ThemeConfig& y = **b.theme;
        if (x.is_default != y.is_default) return x.is_default;
        if (x.mode != y.mode) return x.mode == ThemeMode::light;
        return a.lowered < b.lowered;  // byte order; a prefix sorts first
    });
    std::vector<const SharedTheme*> out;
    out.reserve(items.size());
    for (const auto& item : items) out.push_back(item.theme);
    return out;
}

// Aborts when the registry has no light default, which a registry not made by with_default_themes
// can lack.
const SharedTheme& ThemeRegistry::default_light_theme() const {
    auto it = default_themes.find(ThemeMode::light);
    if (it == default_themes.end()) detail::fatal("no entry found for key");
    return it->second;
}

const SharedTheme& ThemeRegistry::default_dark_theme() const {
    auto it = default_themes.find(ThemeMode::dark);
    if (it == default_themes.end()) detail::fatal("no entry found for key");
    return it->second;
}

namespace {

struct DefaultTable {
    DefaultThemeColors light;
    DefaultThemeColors dark;
    bool has_light = false;
    bool has_dark = false;
};

const DefaultTable& default_table() {
    static const DefaultTable table = [] {
        auto set = ThemeSet::parse(embedded::default_theme_json());
        if (!set.ok()) detail::fatal("Failed to parse themes/default.json: " + set.error().full_message());
        DefaultTable out;
        // apply_config falls back to `zero` here because this table is itself the source of the
        // defaults; asking for ThemeColor::light() would re-enter the static's initialisation.
        const ThemeColor zero{};
        for (const auto& config : set->themes) {
            ThemeColor colors{};
            (void)colors.apply_config(config, zero);
            DefaultThemeColors entry{std::make_shared<const ThemeColor>(colors),
                                     std::make_shared<const component::HighlightTheme>(
                                         config.name, config.mode, config.highlight.value_or(component::HighlightThemeStyle{}))};
            if (config.mode == ThemeMode::dark) {
                out.dark = std::move(entry);
                out.has_dark = true;
            } else {
                out.light = std::move(entry);
                out.has_light = true;
            }
        }
        return out;
    }();
    return table;
}

}  // namespace

// Aborts if the embedded set had no theme for the mode; has_light and has_dark record that, so an
// entry that was never filled is not handed out.
const DefaultThemeColors& default_theme_colors(ThemeMode mode) {
    const DefaultTable& table = default_table();
    if (mode == ThemeMode::dark ? !table.has_dark : !table.has_light) detail::fatal("no entry found for key");
    return mode == ThemeMode::dark ? table.dark : table.light;
}

std::shared_ptr<const ThemeColor> ThemeColor::light() { return default_theme_colors(ThemeMode::light).colors; }
std::shared_ptr<const ThemeColor> ThemeColor::dark() { return default_theme_colors(ThemeMode::dark).colors; }

}  // namespace theme

namespace component {

SharedHighlightTheme HighlightTheme::default_light() { return theme::default_theme_colors(theme::ThemeMode::light).highlight; }

SharedHighlightTheme HighlightTheme::default_dark() { return theme::default_theme_colors(theme::ThemeMode::dark).highlight; }

}  // namespace component

