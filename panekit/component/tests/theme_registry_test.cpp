/*
 * Exercises the registry, the choice of a monospace font and the active theme as plain objects,
 * without an application or a window. JSON text registers themes, a theme's handle goes into the
 * light or the dark slot, and switching or applying makes its options current. The list of
 * installed fonts and the cell that remembers the chosen one are passed in as arguments, so
 * results do not depend on the fonts of the machine.
 */
#include "component/theme/mono_font.hpp"
#include "component/theme/registry.hpp"
#include "component/theme/theme.hpp"
#include "platform/log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace theme_registry_test {

using namespace theme;

namespace {

// Copies the names out in the given order, so that a sorted result can be compared with a plain
// list.
std::vector<std::string> names(const std::vector<const SharedTheme*>& themes) {
    std::vector<std::string> out;
    for (const SharedTheme* t : themes) out.push_back((*t)->name);
    return out;
}

// The lambda holds its own copy of the list. A reference would dangle as soon as this function
// returned.
mono_font::InstalledFamilies fonts(std::vector<std::string> families) {
    return [families] { return families; };
}

// The registry and active theme as start-up leaves them, without the UI globals.
struct ThemeState {
    // Both members are empty until init_state fills them.
    std::optional<ThemeRegistry> registry;
    std::optional<component::Theme> active;
};

// The order matters: the active theme is built from the registry, and only then can it switch.
// Building it takes no font list, so the switch to light is the step that replaces the default
// monospace family by an installed one. A caller that reuses a cell also reuses the font it
// remembers.
void init_state(ThemeState& state, mono_font::DefaultMonoFont& cell, const mono_font::InstalledFamilies& installed) {
    state.registry = ThemeRegistry::with_default_themes();
    state.active = component::Theme::initial(*state.registry);
    state.active->switch_mode(ThemeMode::light, cell, installed);
}

}  // namespace

TEST(ThemeRegistry, DefaultThemes) {
    ThemeRegistry r = ThemeRegistry::with_default_themes();
    ASSERT_EQ(r.themes.size(), 2u);
    EXPECT_EQ(r.default_light_theme()->name, "default-light");
    EXPECT_EQ(r.default_dark_theme()->name, "default-dark");
    EXPECT_EQ(r.themes.at("default-light"), r.default_light_theme());  // the same shared handle
    EXPECT_EQ(r.themes.at("default-dark"), r.default_dark_theme());
    EXPECT_TRUE(r.default_light_theme()->highlight.has_value());
}

TEST(ThemeRegistry, FirstNameWins) {
    ThemeRegistry r = ThemeRegistry::with_default_themes();
    // The handle is copied before loading. Comparing shared handles compares pointers, so even a
    // replacement with equal contents would be noticed below.
    const SharedTheme dark = r.default_dark_theme();
    ASSERT_TRUE(r.load_themes_from_str(R"({"themes": [
        {"name": "default-dark", "mode": "light"},
        {"name": "Ocean", "mode": "dark", "font.size": 1},
        {"name": "Ocean", "font.size": 2},
        {"name": "Mine", "is_default": true, "mode": "dark"}
    ]})")
                    .ok());
    EXPECT_EQ(r.themes.at("default-dark"), dark);
    // Three entries are named "Ocean", with sizes 1, 2 and 3, two in this file and one in the
    // next. The first stays, within a file as well as across files.
    EXPECT_EQ(r.themes.at("Ocean")->font_size, 1.0f);
    ASSERT_TRUE(r.load_themes_from_str(R"({"themes": [{"name": "Ocean", "font.size": 3}]})").ok());
    EXPECT_EQ(r.themes.at("Ocean")->font_size, 1.0f);
    EXPECT_EQ(r.default_dark_theme(), dark);  // is_default does not make a default
    // The two built-in themes plus "Ocean" and "Mine".
    EXPECT_EQ(r.themes.size(), 4u);

    // A file that fails registers nothing, not even the themes before the fault.
    auto failed = r.load_themes_from_str(R"({"themes": [{"name": "Early"}, {"name": "Late", "mode": "dim"}]})");
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().message().find("unknown variant `dim`"), std::string::npos);
    EXPECT_FALSE(r.themes.contains("Early"));
    EXPECT_EQ(r.themes.size(), 4u);
}

// The expected order has default themes first, then light before dark, then the lower-cased name.
// So "zed" comes third because it is marked as a default, and "alpha dark" comes last although its
// name sorts before "beta". Lower-casing also puts "alp" before "Alpha", where plain byte order
// would put the capital first. The expected literal is split after \x89 because the following "c"
// is a hex digit and would be taken into the escape.
TEST(ThemeRegistry, SortedThemes) {
    ThemeRegistry r = ThemeRegistry::with_default_themes();
    ASSERT_TRUE(r.load_themes_from_str(R"({"themes": [
        {"name": "beta"}, {"name": "alpha dark", "mode": "dark"}, {"name": "Alpha"}, {"name": "alp"},
        {"name": "\u00c9cole"}, {"name": "zed", "mode": "dark", "is_default": true}
    ]})")
                    .ok());
    // Unicode lower-casing puts "école" (0xC3...) after the ASCII names.
    EXPECT_EQ(names(r.sorted_themes()), (std::vector<std::string>{"default-light", "default-dark", "zed", "alp",
                                                                  "Alpha", "beta", "\xc3\x89"
                                                                  "cole",
                                                                  "alpha dark"}));
}

TEST(MonoFont, FirstInstalled) {
    const std::vector<std::string> candidates = {"Monaco", "Courier New"};
    // With nothing installed, the generic family is the answer.
    EXPECT_EQ(mono_font::first_installed("Menlo", candidates, {}), "Monospace");
    // The wanted family wins over a candidate that is installed too.
    EXPECT_EQ(mono_font::first_installed("Menlo", candidates, {"Arial", "Menlo", "Monaco"}), "Menlo");
    // Names match by exact case, so "menlo" does not count as "Menlo". The order of the candidates
    // then decides, not that of the installed list: "Monaco" wins although it is installed last.
    EXPECT_EQ(mono_font::first_installed("Menlo", candidates, {"menlo", "Courier New", "Monaco"}), "Monaco");
    EXPECT_EQ(mono_font::first_installed("Menlo", candidates, {"Courier New"}), "Courier New");
    // Never a proportional face for code.
    EXPECT_EQ(mono_font::first_installed("Menlo", candidates, {"DejaVu Sans"}), "Monospace");
}

TEST(MonoFont, TheEditorFamilyIsNeverAMissingOne) {
    struct Case {
        const char* chosen;
        std::vector<std::string> drawable;
        const char* expected;
    };
    // The chosen family is kept if it can be drawn. Otherwise "IBM Plex Mono" is tried and then
    // the generic family. An empty choice goes straight to the fallbacks.
    const Case cases[] = {
        {"Fira Code", {"Fira Code", "IBM Plex Mono"}, "Fira Code"},
        {"Fira Code", {"IBM Plex Mono", "DejaVu Sans"}, "IBM Plex Mono"},
        {"Fira Code", {"DejaVu Sans"}, "Monospace"},
        {"", {"IBM Plex Mono"}, "IBM Plex Mono"},
    };
    for (const Case& c : cases) {
        // Stands in for asking the text system. It refers to the current row, which is fine
        // because it is used only within this pass of the loop.
        auto drawable = [&](std::string_view f) {
            return std::find(c.drawable.begin(), c.drawable.end(), f) != c.drawable.end();
        };
        EXPECT_EQ(mono_font::editor_mono_family(c.chosen, drawable), c.expected) << c.chosen;
    }
    // Without a way to ask, no family counts as drawable, so even the chosen one is not returned.
    EXPECT_EQ(mono_font::editor_mono_family("Fira Code", nullptr), "Monospace");
}

TEST(MonoFont, TheBundledFaceStandsInForMenloWithoutAWarning) {
    platform::log::CapturedLog log;
    mono_font::DefaultMonoFont cell;
    // "Monaco" is installed too, so the result shows that "IBM Plex Mono" ranks before it. The
    // next test leaves "IBM Plex Mono" out and gets "Monaco" with a warning.
    auto installed = [] { return std::vector<std::string>{"Noto Sans", "IBM Plex Sans", "IBM Plex Mono", "Monaco"}; };
    EXPECT_EQ(mono_font::resolve_default_mono_font("Menlo", cell, installed), "IBM Plex Mono");
    for (const auto& e : log.entries()) EXPECT_NE(e.level, platform::log::Level::Warn) << e.message;
}

TEST(MonoFont, ComputedOnceWithOneWarning) {
    platform::log::CapturedLog log;
    mono_font::DefaultMonoFont cell;
    int asked = 0;
    // Counts how often the installed list is requested, which shows whether the cell is used.
    auto installed = [&] {
        ++asked;
        return std::vector<std::string>{"Monaco", "Noto Sans"};
    };
    EXPECT_EQ(mono_font::resolve_default_mono_font("Menlo", cell, installed), "Monaco");
    EXPECT_EQ(mono_font::resolve_default_mono_font("Menlo", cell, installed), "Monaco");
    // A family a theme names stays, installed or not.
    EXPECT_EQ(mono_font::resolve_default_mono_font("Not Installed Mono", cell, installed), "Not Installed Mono");
    // Three calls but one look at the list: the second is answered from the cell, and the third
    // returns the named family without needing the list.
    EXPECT_EQ(asked, 1);
    int warnings = 0;
    for (const auto& e : log.entries())
        if (e.level == platform::log::Level::Warn) ++warnings;
    // The warning belongs to the computation, so the answer from the cell does not repeat it.
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(log.contains(platform::log::Level::Warn,
                             "Monospace font \"Menlo\" is not installed, using \"Monaco\" instead."));
}

TEST(ActiveTheme, StartUpAndSwitching) {
    mono_font::DefaultMonoFont cell;
    ThemeState state;
    init_state(state, cell, fonts({"Menlo"}));
    // Checked before the optional is dereferenced below.
    ASSERT_TRUE(state.registry && state.active);
    component::Theme& t = *state.active;
    EXPECT_EQ(t.mode, ThemeMode::light);
    EXPECT_EQ(t.light_theme->name, "default-light");
    EXPECT_EQ(t.dark_theme->name, "default-dark");
    EXPECT_EQ(t.colors, *ThemeColor::light());
    EXPECT_EQ(t.mono_font_family, "Menlo");
    EXPECT_EQ(t.transparent, platform::transparent_black());
    // A copy, because the switches below change the tokens in place.
    const theme::ThemeTokens light_tokens = t.tokens;

    t.switch_mode(ThemeMode::dark, cell, fonts({"Menlo"}));
    EXPECT_EQ(t.mode, ThemeMode::dark);
    EXPECT_EQ(t.colors, *ThemeColor::dark());
    t.switch_mode(ThemeMode::light, cell, fonts({"Menlo"}));
    EXPECT_EQ(t.colors, *ThemeColor::light());  // fully restored
    EXPECT_EQ(t.tokens, light_tokens);
}

TEST(ActiveTheme, ApplyConfigOptions) {
    mono_font::DefaultMonoFont cell;
    ThemeState state;
    init_state(state, cell, fonts({"Menlo"}));
    component::Theme& t = *state.active;
    ThemeRegistry& r = *state.registry;
    ASSERT_TRUE(r.load_themes_from_str(R"({"themes": [
        {"name": "Big", "font.size": 20, "mono_font.size": 15, "radius": 3, "radius.lg": 4, "shadow": false,
         "mono_font.family": "Iosevka", "font.family": "Inter"},
        {"name": "Plain"},
        {"name": "Broken sizes", "font.size": 0, "mono_font.size": -2},
        {"name": "Night", "mode": "dark"}
    ]})")
                    .ok());
    // No font list is passed here, so the families a theme names are taken as they are. "Iosevka"
    // is accepted although only "Menlo" is installed in this test.
    t.apply_config(r.themes.at("Big"));
    EXPECT_EQ(t.font_size, 20.0f);
    EXPECT_EQ(t.mono_font_size, 15.0f);
    EXPECT_EQ(t.radius, 3.0f);
    EXPECT_EQ(t.radius_lg, 4.0f);
    EXPECT_FALSE(t.shadow);
    EXPECT_EQ(t.font_family, "Inter");
    // A theme is filed in the slot of its own mode. "Big" names no mode and so counts as light.
    EXPECT_EQ(t.light_theme->name, "Big");
    t.apply_config(r.themes.at("Plain"));  // absent options keep their values
    EXPECT_EQ(t.font_size, 20.0f);
    EXPECT_EQ(t.mono_font_family, "Iosevka");
    t.apply_config(r.themes.at("Broken sizes"));  // sizes of zero or below are ignored
    // The 20 still comes from "Big", two themes earlier: "Plain" gave no size, and the 0 given
    // here is ignored.
    EXPECT_EQ(t.font_size, 20.0f);
    EXPECT_EQ(t.mono_font_size, 15.0f);

    // A light theme filed in the dark slot: switching to dark files it as light.
    t.dark_theme = r.themes.at("Plain");
    t.switch_mode(ThemeMode::dark, cell, fonts({"Menlo"}));
    // The mode after a switch is that of the theme found in the slot, not the one asked for. Code
    // that switches must read the mode back and not assume it.
    EXPECT_EQ(t.mode, ThemeMode::light);
    EXPECT_EQ(t.light_theme->name, "Plain");
}

TEST(ActiveTheme, HighlightThemeFollowsTheAppliedTheme) {
    using component::HighlightTheme;
    const auto light = HighlightTheme::default_light();
    const auto dark = HighlightTheme::default_dark();
    EXPECT_EQ(light, HighlightTheme::default_light());  // built once, shared
    EXPECT_EQ(light->name(), "default-light");
    EXPECT_EQ(light->appearance(), ThemeMode::light);
    EXPECT_EQ(dark->name(), "default-dark");
    EXPECT_EQ(dark->appearance(), ThemeMode::dark);
    EXPECT_TRUE(light->style().status.hint && !light->style().status.hint_background);
    EXPECT_TRUE(dark->style().status.hint_background);
    EXPECT_EQ(light->style("keyword")->color, platform::parse_hex_color("#a449ab")->to_hsla());
    // A theme built from bare colours starts with the shared light highlight theme.
    EXPECT_EQ(component::Theme::from(*ThemeColor::light()).highlight_theme, light);

    mono_font::DefaultMonoFont cell;
    ThemeState state;
    init_state(state, cell, fonts({"Menlo"}));
    component::Theme& t = *state.active;
    EXPECT_EQ(t.highlight_theme->name(), "default-light");
    t.switch_mode(ThemeMode::dark, cell, fonts({"Menlo"}));
    EXPECT_EQ(t.highlight_theme->name(), "default-dark");
    EXPECT_EQ(t.highlight_theme->appearance(), ThemeMode::dark);
    // Contents are compared and not handles, so the active theme need not hold the shared default
    // object.
    EXPECT_EQ(t.highlight_theme->style(), dark->style());

    ASSERT_TRUE(state.registry->load_themes_from_str(R"({"themes": [
        {"name": "Ink", "mode": "dark", "highlight": {"syntax": {"keyword": {"color": "#ff0000"}}}},
        {"name": "Bare", "mode": "dark"}
    ]})")
                    .ok());
    t.apply_config(state.registry->themes.at("Ink"));
    const auto ink = t.highlight_theme;
    EXPECT_EQ(ink->name(), "Ink");
    EXPECT_EQ(ink->appearance(), ThemeMode::dark);
    // "Ink" sets only "keyword", and the longer name falls back to it.
    EXPECT_EQ(ink->style("keyword.function")->color, platform::parse_hex_color("#ff0000")->to_hsla());
    // A theme's highlight part replaces the current one as a whole. Nothing is merged from the
    // dark default that was active before.
    EXPECT_FALSE(ink->style("comment"));
    t.apply_config(state.registry->themes.at("Bare"));  // no highlight part: the current one stays
    EXPECT_EQ(t.highlight_theme, ink);
}

TEST(ActiveTheme, DefaultMonoFamilyReplaced) {
    mono_font::DefaultMonoFont cell;
    ThemeState state;
    init_state(state, cell, fonts({"Courier New"}));
    EXPECT_EQ(state.active->mono_font_family, "Courier New");
    // A second cell is needed because a cell keeps its first answer: with the first one, this case
    // would give "Courier New" again.
    mono_font::DefaultMonoFont none;
    ThemeState bare;
    init_state(bare, none, fonts({}));
    EXPECT_EQ(bare.active->mono_font_family, "Monospace");
}

TEST(ActiveTheme, ReloadAfterRegistryChange) {
    platform::log::CapturedLog log;
    mono_font::DefaultMonoFont cell;
    ThemeState state;
    init_state(state, cell, fonts({"Menlo"}));
    component::Theme& t = *state.active;
    // Slots name themes that only a later file registers.
    auto pending = std::make_shared<ThemeConfig>();
    pending->name = "Later";
    t.light_theme = pending;
    ASSERT_TRUE(state.registry->load_themes_from_str(R"({"themes": [{"name": "Later", "font.size": 18}]})").ok());
    // Slots are matched by name: the registry's "Later" takes the place of the placeholder. The
    // returned mode is the active one, still light.
    EXPECT_EQ(t.reload_from(*state.registry), ThemeMode::light);
    EXPECT_EQ(t.light_theme, state.registry->themes.at("Later"));
    EXPECT_EQ(t.dark_theme->name, "default-dark");  // registered under its name already
    // The message names the theme in the light slot, because light is the active mode.
    EXPECT_TRUE(log.contains(platform::log::Level::Info, "Reload active theme: \"Later\""));
}

}  // namespace theme_registry_test
