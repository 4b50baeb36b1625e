#include "component/highlighter/diagnostic_styles.hpp"

#include <gtest/gtest.h>

namespace {

using namespace component::diagnostic_styles;

platform::Hsla hex(std::string_view text) { return *component::parse_highlight_color(text); }

void expect_near(platform::Hsla a, platform::Hsla b) {
    auto x = a.to_rgba(), y = b.to_rgba();
    EXPECT_NEAR(x.r, y.r, 1e-4);
    EXPECT_NEAR(x.g, y.g, 1e-4);
    EXPECT_NEAR(x.b, y.b, 1e-4);
    EXPECT_NEAR(x.a, y.a, 1e-4);
}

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
        auto p = palette();
        c.configure(p);
        expect_near(diagnostic_foreground(c.severity, p), hex(c.foreground));
        expect_near(diagnostic_border(c.severity, p), hex(c.border));
        expect_near(diagnostic_background(c.severity, p), hex(c.background));
    }
}

}  // namespace
