/*
 * Checks the foreground, border and background colours a diagnostic severity gets, through two
 * forms of the same functions: one takes an explicit palette, the other reads the app's active
 * theme. The palette test starts each row from a fresh palette and lets the row override status
 * colours. The theme test keeps one app and switches its mode before each row, looking up the
 * expected base colours in the theme that is then active. Both compare colours channel by channel
 * in RGBA.
 */
#include "component/highlighter/diagnostic_styles.hpp"
#include "component/theme/theme.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

namespace diagnostic_styles_test {

namespace {

using namespace component::diagnostic_styles;

// The parse result is dereferenced at once, so the text has to be a valid colour.
platform::Hsla hex(std::string_view text) { return *component::parse_highlight_color(text); }

// The tolerance is far below one 8-bit step (1/255 is about 0.0039), so a channel off by a single
// step fails.
void expect_near(platform::Hsla a, platform::Hsla b) {
    auto x = a.to_rgba(), y = b.to_rgba();
    EXPECT_NEAR(x.r, y.r, 1e-4);
    EXPECT_NEAR(x.g, y.g, 1e-4);
    EXPECT_NEAR(x.b, y.b, 1e-4);
    EXPECT_NEAR(x.a, y.a, 1e-4);
}

// The status colours are left unset, so a row that configures nothing exercises the fallbacks.
DiagnosticPalette palette() {
    DiagnosticPalette p;
    p.red = hex("#ff0000");
    p.yellow = hex("#ffff00");
    p.blue = hex("#0000ff");
    p.cyan = hex("#00ffff");
    p.background = hex("#ffffff");
    return p;
}

TEST(DiagnosticStyles, ColourTable) {
    struct Case {
        const char* name;
        DiagnosticSeverity severity;
        // A plain function pointer is enough because the lambdas capture nothing; they act only on
        // the palette passed in.
        void (*configure)(DiagnosticPalette&);
        const char* foreground;
        const char* border;
        const char* background;
    };
    const Case cases[] = {
        // Nothing set: base colour, and 20 % of it over white (#ff0000 -> #ffcccc).
        {"error plain", 1, [](DiagnosticPalette&) {}, "#ff0000", "#ff0000", "#ffcccc"},
        {"error background only", 1, [](DiagnosticPalette& p) { p.status.error_background = hex("#123456"); },
         "#ff0000", "#ff0000", "#123456"},
        {"warning border only", 2, [](DiagnosticPalette& p) { p.status.warning_border = hex("#00ff00"); },
         "#ffff00", "#00ff00", "#ffffcc"},
        {"info by 3", 3, [](DiagnosticPalette&) {}, "#0000ff", "#0000ff", "#ccccff"},
        {"info by 7", 7, [](DiagnosticPalette&) {}, "#0000ff", "#0000ff", "#ccccff"},
        // A translucent text colour still blends at exactly 20 %.
        {"hint text set", 0, [](DiagnosticPalette& p) { p.status.hint = hex("#00000080"); },
         "#00000080", "#00000080", "#cccccc"},
        {"hint all set", 0,
         [](DiagnosticPalette& p) {
             p.status.hint = hex("#111111");
             p.status.hint_border = hex("#222222");
             p.status.hint_background = hex("#333333");
         },
         "#111111", "#222222", "#333333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new palette per row keeps one row's overrides out of the next.
        auto p = palette();
        c.configure(p);
        expect_near(diagnostic_foreground(c.severity, p), hex(c.foreground));
        expect_near(diagnostic_border(c.severity, p), hex(c.border));
        expect_near(diagnostic_background(c.severity, p), hex(c.background));
    }
}

// The app-bound forms read the active theme: its highlight theme's status
// colours, else its base colours, blended over its background.
TEST(DiagnosticStyles, ActiveThemeInLightAndDark) {
    platform::TestApp t;
    theme::init(t.app);
    struct Case {
        theme::ThemeMode mode;
        DiagnosticSeverity severity;
        const char* foreground;  // a colour, or the base colour key it falls back to
        const char* border;
        const char* background;  // a colour, or "blend": the foreground at 20 % over the background
    };
    const Case cases[] = {
        {theme::ThemeMode::light, 1, "base.red", "base.red", "blend"},
        {theme::ThemeMode::light, 0, "#7274a7", "#7274a7", "blend"},  // "hint" alone
        {theme::ThemeMode::light, 9, "base.blue", "base.blue", "blend"},
        {theme::ThemeMode::dark, 0, "#788ca6", "#293b5b", "#5a6f891a"},  // all three hint colours
        {theme::ThemeMode::dark, 3, "base.blue", "#293b5b", "#74ade81a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " severity " << int(c.severity));
        // The mode has to change before the theme is read, since both the expected and the actual
        // colours come from the active theme.
        component::Theme::change(c.mode, nullptr, t.app);
        const component::Theme& active = component::Theme::global(t.app);
        // A leading '#' marks a literal colour; other text is a key that must exist in the theme,
        // as the lookup is dereferenced.
        auto colour = [&](const char* text) { return text[0] == '#' ? hex(text) : *active.colors.find(text); };
        const platform::Hsla fg = colour(c.foreground);
        expect_near(diagnostic_foreground(c.severity, t.app), fg);
        expect_near(diagnostic_border(c.severity, t.app), colour(c.border));
        platform::Hsla over = fg;
        // The alpha is replaced, not multiplied, so the blend is 20 % whatever the foreground's
        // own alpha.
        over.a = 0.2f;
        const platform::Hsla bg =
            std::string_view(c.background) == "blend" ? active.colors.background.blend(over) : hex(c.background);
        expect_near(diagnostic_background(c.severity, t.app), bg);
    }
}

}  // namespace

}  // namespace diagnostic_styles_test
