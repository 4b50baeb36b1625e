#pragma once
// Colours of a diagnostic by severity, from the status colours of the active
// highlight theme with the theme's base colours as fallbacks. The app-bound
// forms read those from the active theme global; these take them as values.

#include "component/highlighter/highlight_theme.hpp"

#include "platform/color.hpp"

#include <cstdint>

namespace platform {
class App;
}

namespace component {
class Theme;
}

namespace component::diagnostic_styles {

// hint (0), error (1), warning (2), info (3); anything above 2 counts as info.
using DiagnosticSeverity = std::uint8_t;

// What the colours are drawn from: the status colours and the theme's resolved
// base.red, base.yellow, base.blue, base.cyan and background.
struct DiagnosticPalette {
    StatusColors status;
    platform::Hsla red, yellow, blue, cyan;
    platform::Hsla background;
};

platform::Hsla diagnostic_foreground(DiagnosticSeverity severity, const DiagnosticPalette& palette);
platform::Hsla diagnostic_border(DiagnosticSeverity severity, const DiagnosticPalette& palette);
// The status background, else the text colour at 20 % over the theme background.
platform::Hsla diagnostic_background(DiagnosticSeverity severity, const DiagnosticPalette& palette);

// The palette of a theme: its highlight theme's status colours and its resolved colours.
DiagnosticPalette diagnostic_palette(const Theme& theme);

// The same colours from the active theme global (`theme::init` must have run).
platform::Hsla diagnostic_foreground(DiagnosticSeverity severity, const platform::App& app);
platform::Hsla diagnostic_border(DiagnosticSeverity severity, const platform::App& app);
platform::Hsla diagnostic_background(DiagnosticSeverity severity, const platform::App& app);

}  // namespace component::diagnostic_styles
