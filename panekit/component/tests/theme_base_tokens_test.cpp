/*
 * Checks how a component theme is turned into the tokens and the theme of the base layer. Most
 * tests apply a small JSON config over the light palette and compare the derived radii, spacing,
 * shadows, fonts and scrollbar styles with exact values. The last one goes through the app
 * instead: initialising and then switching the mode must each leave the matching base theme
 * installed as a global.
 */
#include "base/theme.hpp"
#include "component/theme/registry.hpp"
#include "component/theme/theme.hpp"
#include "platform/services.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace theme_base_tokens_test {

using namespace theme;
using component::Theme;

namespace {

SharedTheme parse_one(const char* json) {
    auto set = ThemeSet::parse(json);
    EXPECT_TRUE(set.ok()) << (set.ok() ? "" : set.error().message());
    return std::make_shared<const ThemeConfig>(set.value().themes.at(0));
}

// The starting palette is the light one whatever the config says; the config's own mode still
// decides the mode of the result, as the dark config further down shows.
Theme applied(const char* json) {
    Theme t = Theme::from(*ThemeColor::light());
    t.apply_config(parse_one(json));
    return t;
}

}  // namespace

TEST(ThemeBaseTokens, DefaultsGiveTheBaseScales) {
    Theme t = applied(R"({"themes": [{"name": "x", "mode": "light"}]})");
    const base::SemanticThemeTokens s = t.semantic_tokens();
    EXPECT_EQ(s.radius, (base::RadiusScale{0, 3, 6, 8, 12, 9999}));
    EXPECT_EQ(s.spacing, (base::SpacingScale{2, 4, 8, 12, 16, 24, 32}));
    EXPECT_EQ(s.colors.popover, t.colors.popover_background);
    EXPECT_EQ(s.colors.input, t.colors.input_border);
    EXPECT_EQ(s.colors.selection, t.colors.selection_background);
    ASSERT_EQ(s.shadows.md.size(), 1u);
    EXPECT_EQ(s.shadows.md[0].color, (platform::Hsla{0, 0, 0, 0.18f}));
}

TEST(ThemeBaseTokens, RadiusShadowAndFontOptions) {
    // The second, third and fifth radii are half, once and twice the theme radius, and the fourth
    // has its own option with a default of 8. Radius 10 with "radius.lg" 4 thus gives 5, 10, 4,
    // 20. Radius 0 also turns the last entry from 9999 into 0 but leaves the 8 alone.
    struct Case {
        const char* json;
        base::RadiusScale radius;
    } cases[] = {
        {R"({"themes": [{"name": "x", "mode": "light", "radius": 0}]})", {0, 0, 0, 8, 0, 0}},
        {R"({"themes": [{"name": "x", "mode": "light", "radius": 10, "radius.lg": 4}]})", {0, 5, 10, 4, 20, 9999}},
    };
    for (const Case& c : cases) EXPECT_EQ(applied(c.json).semantic_tokens().radius, c.radius) << c.json;

    Theme t = applied(R"({"themes": [{"name": "x", "mode": "light", "shadow": false, "font.size": 20}]})");
    const base::SemanticThemeTokens s = t.semantic_tokens();
    // Switching shadows off empties the lists instead of leaving transparent shadows in them.
    EXPECT_TRUE(s.shadows.sm.empty() && s.shadows.md.empty() && s.shadows.lg.empty());
    EXPECT_EQ(s.typography.body.size, 20.0f);
    EXPECT_EQ(s.typography.body.line_height, 24.0f);
    EXPECT_EQ(s.typography.code.size, 13.0f);
}

TEST(ThemeBaseTokens, ScrollbarAndResizeHandle) {
    // The raw string needs the extra `j` delimiter because the gradient ends in a parenthesis
    // followed by a quote, which would otherwise close the literal early.
    Theme t = applied(R"j({"themes": [{"name": "x", "mode": "dark",
        "colors": {"scrollbar.thumb.background": "linear-gradient(90deg, #ff0000, #0000ff)"}}]})j");
    base::Theme b = t.base_theme();
    ASSERT_TRUE(b.scrollbar_thumb.idle.fill.has_value());
    EXPECT_TRUE(b.scrollbar_thumb.idle.fill->is_gradient());
    EXPECT_EQ(*b.scrollbar_thumb.idle.fill, t.tokens.scrollbar_thumb_background.background);
    EXPECT_EQ(*b.scrollbar_thumb.hover.fill, t.tokens.scrollbar_thumb_hover_background.background);
    EXPECT_EQ(b.scrollbar_thumb.active.radius, t.radius);
    EXPECT_FALSE(b.scrollbar_track.idle.border_color.has_value());
    EXPECT_EQ(b.scrollbar_track.active.border_color, t.colors.border);
    EXPECT_EQ(b.resize_handle(), t.colors.border);
    EXPECT_EQ(b.resize_handle_active(), t.colors.drag_border);
    EXPECT_EQ(b.mode, base::ThemeMode::Dark);
    EXPECT_EQ(b.scrollbar_fade_out, std::chrono::milliseconds(500));
    EXPECT_FALSE(b.scrollbar_slide_on_thumb_hover);
    t.scrollbar_show = base::ScrollbarShow::Always;
    // base_theme() returns a value computed from the current fields, so it must be called again
    // after `scrollbar_show` changes.
    b = t.base_theme();
    EXPECT_FALSE(b.scrollbar_slide);
    EXPECT_TRUE(b.scrollbar_slide_on_thumb_hover);
}

TEST(ThemeBaseTokens, ChangeInstallsTheBaseTheme) {
    platform::TestApp t;
    // Set before init, which turns this preference into the scrollbar mode of both themes.
    t.app.services().preferences.scrollbars_hide_automatically = false;
    theme::init(t.app);
    // Held as a copy, so the light values are still there to compare with after both switches.
    const base::Theme light = base::Theme::global(t.app);
    EXPECT_EQ(light.tokens.colors.background, ThemeColor::light()->background);
    EXPECT_EQ(light.mode, base::ThemeMode::Light);
    EXPECT_EQ(light.scrollbar_show, base::ScrollbarShow::Always);
    EXPECT_EQ(Theme::global(t.app).scrollbar_show, base::ScrollbarShow::Always);

    Theme::change(ThemeMode::dark, nullptr, t.app);
    const base::Theme dark = base::Theme::global(t.app);
    EXPECT_EQ(dark.mode, base::ThemeMode::Dark);
    EXPECT_EQ(dark.tokens.colors.background, ThemeColor::dark()->background);
    EXPECT_EQ(dark.tokens.colors.foreground, ThemeColor::dark()->foreground);
    EXPECT_NE(dark.tokens.colors, light.tokens.colors);

    Theme::change(ThemeMode::light, nullptr, t.app);
    const base::Theme back = base::Theme::global(t.app);
    EXPECT_EQ(back.tokens.colors, light.tokens.colors);
    EXPECT_EQ(back.scrollbar_thumb.idle.fill, light.scrollbar_thumb.idle.fill);
    EXPECT_EQ(back.mode, base::ThemeMode::Light);
}

}  // namespace theme_base_tokens_test
