/*
 * Supplies the stock design values of the UI and the app-wide access to them. The factories for
 * shadows, type, light colours and radii build plain values from constants and their arguments.
 * Readers get a Theme by value, while writers go through a reference into the app.
 */
#include "base/theme.hpp"

#include "platform/app.hpp"

namespace base {

ShadowTokens ShadowTokens::elevations(Hsla c) {
    ShadowTokens t;
    t.sm = {BoxShadow{c, 0, 1, 2, 0, false}};
    t.md = {BoxShadow{c, 0, 4, 8, -2, false}};
    t.lg = {BoxShadow{c, 0, 12, 24, -4, false}};
    return t;
}

TypographyTokens TypographyTokens::defaults() {
    // Function statics, so repeated calls hand out the same two strings instead of allocating new
    // ones.
    static const auto ui = std::make_shared<const std::string>(".SystemUIFont");
    static const auto mono = std::make_shared<const std::string>("Menlo");
    TypographyTokens t;
    t.font_family = ui;
    t.mono_font_family = mono;
    t.xs = {12, 16, 400};
    t.sm = {14, 20, 400};
    t.body = {16, 24, 400};
    t.lg = {18, 28, 400};
    t.xl = {20, 28, 400};
    t.code = {13, 20, 400};
    return t;
}

ColorTokens ColorTokens::light() {
    auto c = [](float h, float s, float l) { return Hsla{h, s, l, 1.0f}; };
    ColorTokens t;
    t.background = c(0, 0, 1.0f);
    t.foreground = c(0, 0, 0.039f);
    t.popover = c(0, 0, 1.0f);
    t.popover_foreground = c(0, 0, 0.039f);
    t.primary = c(0, 0, 0.09f);
    t.primary_foreground = c(0, 0, 0.98f);
    t.secondary = c(0, 0, 0.898f);
    t.secondary_foreground = c(0, 0, 0.09f);
    t.muted = c(0, 0, 0.961f);
    t.muted_foreground = c(0, 0, 0.451f);
    t.accent = c(0, 0, 0.961f);
    t.accent_foreground = c(0, 0, 0.09f);
    t.danger = c(0, 0.842f, 0.602f);
    t.danger_foreground = c(0, 0, 0.98f);
    t.border = c(0, 0, 0.898f);
    t.input = c(0, 0, 0.898f);
    t.ring = c(0, 0, 0.639f);
    Hsla sel = platform::rgb_hex(0x55a0fc).to_hsla();
    // Alpha 0.3 lets what lies under a selection show through; the other colours here are opaque.
    sel.a = 0.3f;
    t.selection = sel;
    return t;
}

RadiusScale RadiusScale::from(float r, float large) {
    // With r 8 and large 12 this gives 0, 4, 8, 12, 16 and 9999. With r 0 the last value drops to
    // 0 as well, so only large can still be nonzero.
    return RadiusScale{0, r / 2, r, large, 2 * r, r == 0 ? 0.0f : 9999.0f};
}

Theme Theme::global(const platform::App& app) {
    if (app.has_global<Theme>()) return app.global<Theme>();
    // This default is not stored in the app, so changing the returned value has no effect on later
    // calls.
    return Theme{};
}

Theme& Theme::global_mut(platform::App& app) { return app.default_global<Theme>(); }

}  // namespace base
