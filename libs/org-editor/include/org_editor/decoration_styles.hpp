#pragma once
// The colours and styles of the Org editor's own decorations. Hues are given
// in degrees as people read them and turned into the fraction of a turn the
// colour type takes.

#include "platform/color.hpp"
#include "platform/highlight_style.hpp"

namespace org_editor {

namespace decoration_color {

inline platform::Hsla from_degrees(float hue, float s, float l, float a) { return platform::hsla(hue / 360.0f, s, l, a); }

inline platform::Hsla link() { return from_degrees(210, 0.8f, 0.55f, 1.0f); }
inline platform::Hsla link_underline() { return from_degrees(210, 0.8f, 0.55f, 0.6f); }
inline platform::Hsla dim() { return from_degrees(0, 0, 0.5f, 0.15f); }
inline platform::Hsla code_background() { return from_degrees(0, 0, 0.5f, 0.15f); }
inline platform::Hsla script() { return from_degrees(260, 0.55f, 0.55f, 1.0f); }
inline platform::Hsla entity() { return from_degrees(180, 0.5f, 0.45f, 1.0f); }
inline platform::Hsla footnote() { return from_degrees(200, 0.7f, 0.5f, 1.0f); }
inline platform::Hsla footnote_definition() { return from_degrees(200, 0.5f, 0.4f, 1.0f); }
inline platform::Hsla latex() { return from_degrees(280, 0.5f, 0.55f, 1.0f); }
inline platform::Hsla latex_background() { return from_degrees(280, 0.3f, 0.5f, 0.12f); }
inline platform::Hsla latex_delimiter() { return from_degrees(280, 0.4f, 0.45f, 0.7f); }

}  // namespace decoration_color

namespace decoration_style {

inline constexpr float bold_weight = 700;
// De-emphasised syntax: script operators and braces, ref labels, entities away from the cursor.
inline constexpr float dimmed_fade = 0.5f;
inline constexpr float rule_fade = 0.7f;

inline platform::HighlightStyle color(platform::Hsla c) {
    platform::HighlightStyle s;
    s.color = c;
    return s;
}
inline platform::HighlightStyle fade(float amount) {
    platform::HighlightStyle s;
    s.fade_out = amount;
    return s;
}
inline platform::HighlightStyle bold() {
    platform::HighlightStyle s;
    s.font_weight = bold_weight;
    return s;
}
inline platform::HighlightStyle italic() {
    platform::HighlightStyle s;
    s.font_style = platform::FontStyle::italic;
    return s;
}
inline platform::HighlightStyle link() {
    platform::HighlightStyle s;
    s.color = decoration_color::link();
    s.underline = platform::UnderlineStyle{1, decoration_color::link_underline(), false};
    return s;
}
// A link that leads to no note: in the given colour (the theme's), with a
// wavy underline of it, so it reads as broken beside the links that work.
inline platform::HighlightStyle unresolved_link(platform::Hsla c) {
    platform::HighlightStyle s;
    s.color = c;
    s.underline = platform::UnderlineStyle{1, c, true};
    return s;
}
// An entity in its colour, dimmed while the cursor is away from it.
inline platform::HighlightStyle entity(bool dimmed) {
    platform::HighlightStyle s;
    s.color = decoration_color::entity();
    if (dimmed) s.fade_out = dimmed_fade;
    return s;
}

}  // namespace decoration_style

}  // namespace org_editor
