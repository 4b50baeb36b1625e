#pragma once
// The text highlight record: how a run of text is drawn on top of its default
// style. Every field is optional; `merge` lays another style over this one field
// by field, a set field of the later style replacing this one's.

#include "platform/color.hpp"
#include "platform/text_system.hpp"  // FontStyle, UnderlineStyle, StrikethroughStyle

#include <optional>
#include <string_view>

namespace platform {

struct HighlightStyle {
    std::optional<Hsla> color;
    std::optional<float> font_weight;  // 100 .. 900
    std::optional<FontStyle> font_style;
    std::optional<Hsla> background_color;
    std::optional<UnderlineStyle> underline;
    std::optional<StrikethroughStyle> strikethrough;
    std::optional<float> fade_out;  // 0 (none) .. 1 (invisible)

    bool operator==(const HighlightStyle&) const = default;
    bool empty() const { return *this == HighlightStyle{}; }

    HighlightStyle& merge(const HighlightStyle& above) {
        if (above.color) color = above.color;
        if (above.font_weight) font_weight = above.font_weight;
        if (above.font_style) font_style = above.font_style;
        if (above.background_color) background_color = above.background_color;
        if (above.underline) underline = above.underline;
        if (above.strikethrough) strikethrough = above.strikethrough;
        if (above.fade_out) fade_out = above.fade_out;
        return *this;
    }
};

// Turns a highlight capture name ("keyword.function") into a style.
class HighlightStyleResolver {
public:
    virtual ~HighlightStyleResolver() = default;
    virtual std::optional<HighlightStyle> style(std::string_view name) const = 0;
};

// The resolver that styles nothing.
class NoHighlightStyles final : public HighlightStyleResolver {
public:
    std::optional<HighlightStyle> style(std::string_view) const override { return std::nullopt; }
};

}  // namespace platform
