/*
 * Picks the text, border and background colours of a diagnostic by its severity, taking the status
 * colours of the highlight theme first and the theme's base colours where those are unset. The
 * functions come in two layers: the overloads that take an App build a DiagnosticPalette from the
 * global theme and pass it to the overloads that work on a palette alone.
 */
#include "component/highlighter/diagnostic_styles.hpp"

#include "component/theme/theme.hpp"
#include "platform/app.hpp"

namespace component::diagnostic_styles {

namespace {

// The three references point into the palette given to group(), so a Group must not outlive that
// palette.
struct Group {
    const std::optional<platform::Hsla>& text;
    const std::optional<platform::Hsla>& background;
    const std::optional<platform::Hsla>& border;
    platform::Hsla fallback;
};

Group group(DiagnosticSeverity severity, const DiagnosticPalette& p) {
    const auto& s = p.status;
    switch (severity) {
    case 0: return {s.hint, s.hint_background, s.hint_border, p.cyan};
    case 1: return {s.error, s.error_background, s.error_border, p.red};
    case 2: return {s.warning, s.warning_background, s.warning_border, p.yellow};
    // A severity other than 0, 1 or 2 is shown as info.
    default: return {s.info, s.info_background, s.info_border, p.blue};
    }
}

}  // namespace

platform::Hsla diagnostic_foreground(DiagnosticSeverity severity, const DiagnosticPalette& palette) {
    Group g = group(severity, palette);
    return g.text.value_or(g.fallback);
}

platform::Hsla diagnostic_border(DiagnosticSeverity severity, const DiagnosticPalette& palette) {
    Group g = group(severity, palette);
    if (g.border) return *g.border;
    return g.text.value_or(g.fallback);
}

platform::Hsla diagnostic_background(DiagnosticSeverity severity, const DiagnosticPalette& palette) {
    Group g = group(severity, palette);
    if (g.background) return *g.background;
    // With no background colour set, the text colour is laid over the palette's background at
    // alpha 0.2, so the result already has that background mixed in.
    platform::Hsla c = g.text.value_or(g.fallback);
    c.a = 0.2f;
    return palette.background.blend(c);
}

DiagnosticPalette diagnostic_palette(const Theme& theme) {
    DiagnosticPalette p;
    // Without a highlight theme, p.status keeps its default.
    if (theme.highlight_theme) p.status = theme.highlight_theme->style().status;
    p.red = theme.colors.base_red;
    p.yellow = theme.colors.base_yellow;
    p.blue = theme.colors.base_blue;
    p.cyan = theme.colors.base_cyan;
    p.background = theme.colors.background;
    return p;
}

platform::Hsla diagnostic_foreground(DiagnosticSeverity severity, const platform::App& app) {
    return diagnostic_foreground(severity, diagnostic_palette(Theme::global(app)));
}

platform::Hsla diagnostic_border(DiagnosticSeverity severity, const platform::App& app) {
    return diagnostic_border(severity, diagnostic_palette(Theme::global(app)));
}

platform::Hsla diagnostic_background(DiagnosticSeverity severity, const platform::App& app) {
    return diagnostic_background(severity, diagnostic_palette(Theme::global(app)));
}

}  // namespace component::diagnostic_styles
