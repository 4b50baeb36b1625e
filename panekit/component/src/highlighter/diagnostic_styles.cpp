#include "component/highlighter/diagnostic_styles.hpp"

namespace component::diagnostic_styles {

namespace {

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
    platform::Hsla c = g.text.value_or(g.fallback);
    c.a = 0.2f;
    return palette.background.blend(c);
}

}  // namespace component::diagnostic_styles
