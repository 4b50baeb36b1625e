/*
 * Builds text styles from a set of colour tokens, lets callers adjust them through chained calls
 * on a temporary, and compares two styles. The chained setters move the object along, so a style
 * held in a variable has to be moved into the chain.
 */
#include "base/text/text_view_style.hpp"

namespace base {

TextViewStyle::TextViewStyle() : TextViewStyle(from_colors(ColorTokens::light(), false)) {}

TextViewStyle TextViewStyle::from_colors(const ColorTokens& colors, bool dark) {
    // The tagged constructor is needed here: the default one calls from_colors itself, and using
    // it would recurse without end.
    TextViewStyle style = TextViewStyle(TextViewStyle::Uninitialised{});
    style.code_highlight.background_color = colors.accent;
    style.foreground = colors.foreground;
    style.muted_foreground = colors.muted_foreground;
    style.link = colors.primary;
    style.selection = colors.selection;
    style.code_background = colors.accent;
    style.border = colors.border;
    style.is_dark = dark;
    return style;
}

TextViewStyle TextViewStyle::with_code_block(platform::StyleRefinement refinement) && {
    code_block = std::move(refinement);
    return std::move(*this);
}

TextViewStyle TextViewStyle::with_table(platform::StyleRefinement refinement) && {
    table = std::move(refinement);
    return std::move(*this);
}

TextViewStyle TextViewStyle::with_table_head(platform::StyleRefinement refinement) && {
    table_head = std::move(refinement);
    return std::move(*this);
}

TextViewStyle TextViewStyle::with_table_cell(platform::StyleRefinement refinement) && {
    table_cell = std::move(refinement);
    return std::move(*this);
}

TextViewStyle TextViewStyle::with_heading_font_size(HeadingFontSizeFn function) && {
    // Held by shared pointer, so copies of the style share one function.
    heading_font_size = std::make_shared<const HeadingFontSizeFn>(std::move(function));
    return std::move(*this);
}

// Plain fields are compared first. Functions cannot be compared, so two heading size functions
// count as equal when they agree on levels 1 to 6 at the style's text size.
bool TextViewStyle::operator==(const TextViewStyle& o) const {
    const bool plain = paragraph_gap == o.paragraph_gap && foreground == o.foreground &&
                       muted_foreground == o.muted_foreground && link == o.link && selection == o.selection &&
                       code_background == o.code_background && border == o.border && text_size == o.text_size &&
                       code_block == o.code_block && table == o.table && table_head == o.table_head &&
                       table_cell == o.table_cell && table_background == o.table_background &&
                       code_highlight == o.code_highlight && is_dark == o.is_dark && local_images == o.local_images;
    if (!plain) return false;
    // A style with a function never equals one without, even if both would give the same sizes.
    if (!heading_font_size || !o.heading_font_size) return !heading_font_size && !o.heading_font_size;
    for (std::uint8_t level = 1; level <= 6; ++level) {
        if ((*heading_font_size)(level, text_size) != (*o.heading_font_size)(level, o.text_size)) return false;
    }
    return true;
}

}  // namespace base
