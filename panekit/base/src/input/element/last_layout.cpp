/*
 * Answers placement questions about a laid-out frame by slot, the index that visible_lines, lines
 * and line_aligns have in common. index_of turns a buffer line into a slot, which the other
 * lookups take. The style half fills unset colours from the theme.
 */
#include "base/input/last_layout.hpp"

#include <algorithm>

#include "base/theme.hpp"

namespace input {

std::optional<std::size_t> LastLayout::index_of(std::size_t buffer_line) const {
    auto it = std::lower_bound(visible_lines.begin(), visible_lines.end(), buffer_line);
    if (it == visible_lines.end() || *it != buffer_line) return std::nullopt;
    return std::size_t(it - visible_lines.begin());
}

const LineLayout* LastLayout::line(std::size_t buffer_line) const {
    auto i = index_of(buffer_line);
    if (!i || !lines || *i >= lines->size()) return nullptr;
    return &(*lines)[*i];
}

float LastLayout::line_top(std::size_t index) const {
    float top = visible_top;
    std::size_t n = lines ? std::min(index, lines->size()) : 0;
    for (std::size_t k = 0; k < n; ++k) top += line_height * float((*lines)[k].rows().size()) * row_height(k);
    return top;
}

std::uint8_t LastLayout::line_align(std::size_t index) const {
    // The value 3 means the line has no alignment of its own.
    if (index < line_aligns.size() && line_aligns[index] != 3) return line_aligns[index];
    return text_align;
}

LineLayoutMetrics LastLayout::metrics() const {
    TextAlign align = text_align == 1 ? TextAlign::Center : text_align == 2 ? TextAlign::Right : TextAlign::Left;
    return LineLayoutMetrics{line_height, align_width, align, space_width};
}

InputEditorStyle InputEditorStyle::resolved(const base::Theme& theme) const {
    const auto& c = theme.tokens.colors;
    // Alpha 0 counts as unset, so a fully transparent colour cannot be asked for.
    auto pick = [](platform::Hsla v, platform::Hsla token) { return v.a == 0 ? token : v; };
    InputEditorStyle out = *this;
    out.foreground = pick(foreground, c.foreground);
    out.muted_foreground = pick(muted_foreground, c.muted_foreground);
    out.background = pick(background, c.popover);
    out.guide_color = pick(guide_color, c.border);
    platform::Hsla selection = c.accent;
    selection.a = 0.4f;
    out.selection_color = pick(selection_color, selection);
    // Uses the foreground resolved above, so a custom one colours the cursor too.
    out.cursor_color = pick(cursor_color, out.foreground);
    return out;
}

}  // namespace input
