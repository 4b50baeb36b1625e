/*
 * Runs the theme registry and the active theme as globals of a test application and checks how
 * changes reach the open windows. Each test calls theme::init before it reads either global.
 * Changes go through the mutable access functions or Theme::change, and a mutable access to the
 * registry in turn reloads the active theme. The windows' dirty flags show who was told to redraw.
 */
#include "component/theme/registry.hpp"
#include "component/theme/theme.hpp"
#include "platform/div.hpp"
#include "platform/log.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

namespace theme_globals_test {

using namespace theme;
using component::Theme;

namespace {

// Opens a window with an empty view and lets pending work finish, so that a dirty flag seen later
// comes from what the test did and not from opening the window.
std::unique_ptr<platform::Window> open(platform::TestApp& t) {
    auto window = t.open_window([](platform::Window&, platform::App&) -> platform::AnyElement { return platform::div(); });
    t.run_until_parked();
    return window;
}

}  // namespace

TEST(ThemeGlobals, InitCreatesBothGlobals) {
    platform::TestApp t;
    theme::init(t.app);
    const ThemeRegistry& r = ThemeRegistry::global(t.app);
    EXPECT_EQ(r.themes.size(), 2u);
    const Theme& active = Theme::global(t.app);
    EXPECT_EQ(active.mode, ThemeMode::light);
    // Both slots hold the registry's own handles.
    EXPECT_EQ(active.light_theme, r.default_light_theme());
    EXPECT_EQ(active.dark_theme, r.default_dark_theme());
    EXPECT_EQ(active.colors, *ThemeColor::light());
    // The fake text system has no "Menlo" nor its look-alikes: the generic
    // monospace family, never a proportional one.
    EXPECT_EQ(active.mono_font_family, "Monospace");
}

TEST(ThemeGlobals, ChangeSwitchesAndRefreshesTheGivenWindow) {
    platform::TestApp t;
    theme::init(t.app);
    auto a = open(t);
    auto b = open(t);
    int notified = 0;
    auto watch = t.app.observe_global<Theme>([&](platform::App&) { ++notified; });
    Theme::change(ThemeMode::dark, a.get(), t.app);
    EXPECT_EQ(Theme::global(t.app).mode, ThemeMode::dark);
    EXPECT_EQ(Theme::global(t.app).colors, *ThemeColor::dark());
    // A lower bound, because the number of notifications for one change is not pinned.
    EXPECT_GE(notified, 1);
    EXPECT_TRUE(a->is_dirty());
    // Only the window passed to the change is refreshed.
    EXPECT_FALSE(b->is_dirty());
    // The window may be null: the mode and colours still switch.
    Theme::change(ThemeMode::light, nullptr, t.app);
    EXPECT_EQ(Theme::global(t.app).colors, *ThemeColor::light());
}

TEST(ThemeGlobals, RegistryChangeReloadsTheActiveTheme) {
    platform::log::CapturedLog log;
    platform::TestApp t;
    theme::init(t.app);
    auto a = open(t);
    auto b = open(t);
    // The application stores a theme it found by name in the dark slot, then switches.
    ThemeRegistry::global_mut(t.app, [](ThemeRegistry& r) {
        // The fatal assertion compiles here because the lambda returns void. When it fails it
        // leaves only the lambda, and the test itself goes on.
        ASSERT_TRUE(r.load_themes_from_str(R"({"themes": [{"name": "Night", "mode": "dark",
            "colors": {"background": "#101010"}}]})")
                        .ok());
    });
    t.app.update_global<Theme>([](Theme& th, platform::App& app) {
        th.dark_theme = ThemeRegistry::global(app).themes.at("Night");
    });
    Theme::change(ThemeMode::dark, nullptr, t.app);
    EXPECT_EQ(Theme::global(t.app).colors.background, platform::parse_hex_color("#101010")->to_hsla());
    // Lets the switch settle, so that dirty flags seen after the next registry access come from
    // the reload.
    t.run_until_parked();
    EXPECT_FALSE(a->is_dirty());

    // Any later mutable access runs the reload: a full switch, every window refreshed.
    ThemeRegistry::global_mut(t.app, [](ThemeRegistry&) {});
    EXPECT_TRUE(log.contains(platform::log::Level::Info, "Reload active theme: \"Night\""));
    EXPECT_EQ(Theme::global(t.app).mode, ThemeMode::dark);
    EXPECT_TRUE(a->is_dirty());
    EXPECT_TRUE(b->is_dirty());
}

TEST(ThemeGlobals, InitAgainKeepsUserThemesModeAndTokens) {
    platform::TestApp t;
    theme::init(t.app);
    ThemeRegistry::global_mut(t.app, [](ThemeRegistry& r) {
        ASSERT_TRUE(r.load_themes_from_str(R"({"themes": [{"name": "Mine", "mode": "dark", "radius": 2}]})").ok());
    });
    t.app.update_global<Theme>([](Theme& th, platform::App& app) {
        th.dark_theme = ThemeRegistry::global(app).themes.at("Mine");
    });
    Theme::change(ThemeMode::dark, nullptr, t.app);
    // Set after the switch, and "Mine" names no font size, so 19 can survive only if the second
    // init leaves the active theme alone.
    t.app.update_global<Theme>([](Theme& th, platform::App&) { th.font_size = 19.0f; });  // application font setting
    // A copy and not a reference: the global is reached again after the second init, and a
    // reference would compare it with itself.
    const Theme before = Theme::global(t.app);

    theme::init(t.app);
    const Theme& after = Theme::global(t.app);
    EXPECT_TRUE(ThemeRegistry::global(t.app).themes.contains("Mine"));
    EXPECT_EQ(after.mode, ThemeMode::dark);
    EXPECT_EQ(after.dark_theme->name, "Mine");
    EXPECT_EQ(after.radius, 2.0f);
    EXPECT_EQ(after.font_size, 19.0f);
    EXPECT_EQ(after.tokens, before.tokens);
    EXPECT_EQ(after.colors, before.colors);

    // The reload observer is installed once: one registry change, one reload.
    platform::log::CapturedLog log;
    // The log capture starts after both inits, so only this access can add reload messages. A
    // second observer would make the count 2.
    ThemeRegistry::global_mut(t.app, [](ThemeRegistry&) {});
    int reloads = 0;
    for (const auto& e : log.entries())
        if (e.message.starts_with("Reload active theme")) ++reloads;
    EXPECT_EQ(reloads, 1);
}

}  // namespace theme_globals_test
