/*
 * Checks how a theme config is resolved into a full set of colours and tokens. A config holds just
 * the keys its JSON names; applying it over the light or dark defaults fills in the rest, either
 * from those defaults or by deriving one entry from another. The tests build configs from inline
 * JSON, resolve them through one helper and compare single entries with the rule expected for
 * them. They cover derivation, gradients, unreadable values, the rules that differ by mode, and
 * reuse of one colour object for several configs.
 */
#include "component/theme/color.hpp"
#include "component/theme/registry.hpp"
#include "component/theme/theme_color.hpp"

#include <gtest/gtest.h>

#include <string>

namespace theme_resolve_test {

using platform::Hsla;
using namespace theme;

namespace {

// Dereferences the parse result unchecked, so it takes only literals that are known to parse.
Hsla hex(const char* text) { return platform::parse_hex_color(text)->to_hsla(); }

// `colors` must be a complete JSON object, since it is pasted into a set holding one theme. The
// JSON carries no mode, so the mode is written on the parsed config afterwards. If parsing fails,
// the expectation records the message and the test goes on with an empty config.
ThemeConfig config(const std::string& colors, ThemeMode mode = ThemeMode::light) {
    auto set = ThemeSet::parse(R"({"themes": [{"colors": )" + colors + "}]}");
    EXPECT_TRUE(set.ok()) << (set.ok() ? "" : set.error().message());
    ThemeConfig c = set.ok() ? set->themes[0] : ThemeConfig{};
    c.mode = mode;
    return c;
}

struct Resolved {
    ThemeColor colors;
    ThemeTokens tokens;
};

// The config's mode picks the defaults. `apply_config` fills the colours in place and returns the
// tokens, so both halves of the result come from a single call.
Resolved resolve(const ThemeConfig& c) {
    Resolved r;
    const auto defaults = c.mode == ThemeMode::dark ? ThemeColor::dark() : ThemeColor::light();
    r.tokens = r.colors.apply_config(c, *defaults);
    return r;
}

// Compares channel by channel with a small tolerance, for values whose blending or scaling may
// round differently from the expected expression.
void expect_near(Hsla got, Hsla want, const char* what) {
    EXPECT_NEAR(got.h, want.h, 1e-4f) << what;
    EXPECT_NEAR(got.s, want.s, 1e-4f) << what;
    EXPECT_NEAR(got.l, want.l, 1e-4f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-4f) << what;
}

}  // namespace

TEST(DefaultThemeColors, BuiltFromTheEmbeddedSet) {
    const auto light = ThemeColor::light();
    const auto dark = ThemeColor::dark();
    // Compares the pointers, not the colours: two calls must hand out the same object.
    EXPECT_EQ(light.get(), ThemeColor::light().get());  // one shared set
    EXPECT_EQ(light->background, hex("#fafafa"));
    EXPECT_EQ(dark->background, hex("#282c33"));
    EXPECT_EQ(light->primary_active_background, hex("#4a63c4"));
    // The last two digits are alpha: 0x33 is 51, and 51 / 255 is 0.2.
    EXPECT_EQ(dark->list_active_background, hex("#454a5633"));
    EXPECT_EQ(light->link_hover, hex("#7d82e8"));
    // Keys the embedded themes leave out are derived.
    EXPECT_EQ(light->button_background, light->background);
    // Dark mode mixes this from the input border, where light mode simply reuses the background.
    EXPECT_EQ(dark->button_background, mix_oklab(dark->input_border, platform::transparent_black(), 0.3f));
    EXPECT_EQ(dark->table_even_background, dark->list_even_background);
    EXPECT_EQ(light->sidebar_border, light->border);
    EXPECT_EQ(light->button_primary_background, light->primary_background);
    // In light mode the hover colour is the danger background at 90% opacity laid over the page
    // background.
    expect_near(light->danger_hover_background, light->background.blend(light->danger_background.opacity(0.9f)),
                "danger hover");
    expect_near(dark->danger_active_background,
                Hsla{dark->danger_background.h, dark->danger_background.s, dark->danger_background.l * 0.8f,
                     dark->danger_background.a},
                "press in dark");
}

TEST(ThemeResolution, EmptyColorsDeriveFromTheRoots) {
    Resolved r = resolve(config("{}"));
    const auto light = ThemeColor::light();
    EXPECT_EQ(r.colors.background, light->background);
    EXPECT_EQ(r.colors.primary_background, light->primary_background);
    // The default set's link differs from its primary; derived, link follows primary.
    EXPECT_NE(light->link_hover, light->primary_background);
    // With no `link` key, the link comes from the primary colour and not from the default set's
    // own link.
    EXPECT_EQ(r.colors.link, r.colors.primary_background);
    EXPECT_EQ(r.colors.link_hover, r.colors.primary_background);
    expect_near(r.colors.base_red_light, r.colors.background.blend(r.colors.base_red.opacity(0.8f)), "red light");
    // The 0.8 opacity is used up by the blend; the result has the alpha of the background beneath
    // it.
    EXPECT_FLOAT_EQ(r.colors.base_red_light.a, r.colors.background.a);
    // A press in light mode scales lightness by 0.9. It is a plain product, so exact equality
    // holds.
    EXPECT_EQ(r.colors.primary_active_background.l, r.colors.primary_background.l * 0.9f);
    expect_near(r.colors.warning_active_background,
                r.colors.background.blend(Hsla{r.colors.warning_background.h, r.colors.warning_background.s,
                                               r.colors.warning_background.l * 0.9f, r.colors.warning_background.a}),
                "warning press over background");
    // The 0.65 multiplies the alpha the primary already has and does not replace it.
    EXPECT_FLOAT_EQ(r.colors.drag_border.a, r.colors.primary_background.a * 0.65f);
    // Every token's colour is its entry.
    for (const auto& e : theme_color_entries()) EXPECT_EQ((r.tokens.*(e.token)).color, r.colors.*(e.color)) << e.key;
}

TEST(ThemeResolution, GradientPropagation) {
    // The `j` delimiter is needed because the JSON contains `)"`, which would end a plain raw
    // string early.
    Resolved r = resolve(config(R"j({"primary.background": "linear-gradient(90deg, #ff0000, #0000ff)"})j"));
    const Hsla first = hex("#ff0000");
    ASSERT_TRUE(r.tokens.primary_background.background.is_gradient());
    // A colour entry holds one colour, so a gradient is reduced to its first stop there; the token
    // keeps the whole gradient.
    EXPECT_EQ(r.colors.primary_background, first);
    // These keys fall back to the primary background as a whole: the token inherits the gradient
    // and the colour its first stop.
    for (const char* key : {"button.primary.background", "progress.bar.background", "selection.background",
                            "sidebar.primary.background", "slider.background"}) {
        EXPECT_EQ(r.tokens.find(key)->background, r.tokens.primary_background.background) << key;
        EXPECT_EQ(*r.colors.find(key), first) << key;
    }
    // These are derived from the colour and not from the token, so they stay solid even under a
    // gradient primary.
    for (const char* key : {"primary.hover.background", "primary.active.background", "caret", "link", "drag.border",
                            "drop_target.background", "list.active.background"})
        EXPECT_TRUE(r.tokens.find(key)->background.is_solid()) << key;
    EXPECT_EQ(r.colors.caret, first);

    // A gradient `background`: button.background (light) takes its colour, accordion the gradient.
    r = resolve(config(R"j({"background": "linear-gradient(#000, #fff)"})j"));
    EXPECT_TRUE(r.tokens.button_background.background.is_solid());
    EXPECT_EQ(r.colors.button_background, platform::black());
    EXPECT_TRUE(r.tokens.accordion_background.background.is_gradient());
}

TEST(ThemeResolution, UnreadableValuesFallBack) {
    const auto light = ThemeColor::light();
    // Each bad value fails in its own way: a gradient where only a colour fits, an unknown name, a
    // non-numeric opacity and an infinite angle.
    Resolved r = resolve(config(R"j({
        "border": "linear-gradient(#000, #fff)",
        "background": "no-such-colour",
        "primary.background": "red/nan",
        "muted.background": "linear-gradient(infdeg, #000, #fff)",
        "group_box.title.foreground": "#123456"
    })j"));
    EXPECT_EQ(r.colors.border, light->border);  // a colour key takes no gradient
    EXPECT_EQ(r.colors.background, light->background);
    EXPECT_EQ(r.colors.primary_background, light->primary_background);
    EXPECT_EQ(r.colors.muted_background, light->muted_background);
    EXPECT_EQ(r.colors, resolve(config("{}")).colors);  // group_box.title.foreground changes nothing
}

TEST(ThemeResolution, ModeDependentRules) {
    // Both configs have the same colours, so a difference in how the results are derived can come
    // only from the mode.
    Resolved light = resolve(config(R"j({"input.border": "#808080"})j"));
    Resolved dark = resolve(config(R"j({"input.border": "#808080"})j", ThemeMode::dark));
    EXPECT_EQ(light.colors.button_background, light.colors.background);
    EXPECT_EQ(dark.colors.button_background, mix_oklab(hex("#808080"), platform::transparent_black(), 0.3f));
    // Dark mode scales lightness by 0.8 on a press, against 0.9 in light mode.
    EXPECT_EQ(dark.colors.primary_active_background.l, dark.colors.primary_background.l * 0.8f);
    expect_near(dark.colors.group_box_background,
                dark.colors.background.blend(dark.colors.secondary_background.opacity(0.3f)), "group box dark");
}

TEST(ThemeResolution, LightnessProductsKeptButPaintedClamped) {
    Resolved r = resolve(config(R"j({"base.blue": "#ccccff"})j"));  // lightness 0.9
    // 0.9 * 1.4 is 1.26, above the normal range. The stored colour keeps it; the clamp happens on
    // conversion to RGBA.
    EXPECT_NEAR(r.colors.chart_1.l, 0.9f * 1.4f, 1e-5f);
    const platform::Rgba painted = r.colors.chart_1.to_rgba();
    for (float ch : {painted.r, painted.g, painted.b}) {
        EXPECT_GE(ch, 0.0f);
        EXPECT_LE(ch, 1.0f);
    }
    // A lightness above 1 paints as opaque white, so all four bytes are 0xff.
    EXPECT_EQ(painted.to_u32(), 0xffffffffu);
    EXPECT_EQ(r.colors.chart_3, r.colors.base_blue);
}

TEST(ThemeResolution, MixOfTransparentIsTransparentBlack) {
    Resolved r = resolve(config(R"j({"success.background": "#00000000"})j"));
    // Hue, saturation and lightness must be zero as well as alpha, so no trace of the mixed
    // colours remains.
    EXPECT_EQ(r.colors.button_success_background, (Hsla{0, 0, 0, 0}));
}

TEST(ThemeResolution, IdempotentAndIndependentOfThePrevious) {
    const ThemeConfig a = config(R"j({"background": "#102030", "link": "red"})j");
    const ThemeConfig b = config(R"j({"foreground": "blue-200", "primary.background": "linear-gradient(#000, #fff)"})j",
                                 ThemeMode::dark);
    // One object takes a, a, b and a again. A value left over from an earlier config would show up
    // as a difference in the later comparisons.
    ThemeColor colors;
    const auto light = ThemeColor::light();
    const ThemeTokens first = colors.apply_config(a, *light);
    const ThemeColor first_colors = colors;
    EXPECT_EQ(colors.apply_config(a, *light), first);
    EXPECT_EQ(colors, first_colors);
    (void)colors.apply_config(b, *ThemeColor::dark());
    // Proves that b really changed the colours; without this the two checks after it could pass
    // trivially.
    EXPECT_NE(colors, first_colors);
    EXPECT_EQ(colors.apply_config(a, *light), first);
    EXPECT_EQ(colors, first_colors);
}

}  // namespace theme_resolve_test
