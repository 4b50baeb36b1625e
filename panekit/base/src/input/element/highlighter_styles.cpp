#include "base/input/highlight_composition.hpp"

#include "base/input/editor/providers.hpp"

namespace input {

platform::HighlightStyle to_platform_style(const HighlightStyle& s) {
    platform::HighlightStyle out;
    if (s.color) out.color = platform::rgba_hex(*s.color).to_hsla();
    if (s.background) out.background_color = platform::rgba_hex(*s.background).to_hsla();
    if (s.weight) out.font_weight = *s.weight;
    if (s.italic) out.font_style = platform::FontStyle::italic;
    if (s.underline) out.underline = platform::UnderlineStyle{};
    if (s.strikethrough) out.strikethrough = platform::StrikethroughStyle{};
    return out;
}

HighlightList highlighter_styles(const InputHighlighter* highlighter, ByteRange range,
                                 const HighlightStyleResolver* resolver) {
    if (!highlighter) return {};
    static const NoHighlightStyles none;
    HighlightList out;
    for (auto& [r, style] : highlighter->styles(range, resolver ? *resolver : none))
        out.push_back({r, to_platform_style(style)});
    return out;
}

}  // namespace input
