// Kept apart: the highlighter interface and the layout mode each declare an
// edit record of their own, so they do not share a translation unit.
#include "base/input/editor/providers.hpp"
#include "base/input/highlight_entry.hpp"

namespace input {

namespace {
platform::HighlightStyle to_platform(const HighlightStyle& s) {
    platform::HighlightStyle out;
    if (s.color) out.color = platform::rgba_hex(*s.color).to_hsla();
    if (s.background) out.background_color = platform::rgba_hex(*s.background).to_hsla();
    if (s.weight) out.font_weight = *s.weight;
    if (s.italic) out.font_style = platform::FontStyle::italic;
    if (s.underline) out.underline = platform::UnderlineStyle{};
    if (s.strikethrough) out.strikethrough = platform::StrikethroughStyle{};
    return out;
}
}  // namespace

HighlightList highlighter_styles(const InputHighlighter* highlighter, ByteRange range,
                                 const HighlightStyleResolver* resolver) {
    if (!highlighter) return {};
    static const NoHighlightStyles none;
    HighlightList out;
    for (auto& [r, style] : highlighter->styles(range, resolver ? *resolver : none))
        out.push_back({r, to_platform(style)});
    return out;
}

}  // namespace input
