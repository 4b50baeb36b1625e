#pragma once
// What the last painted frame of a text input showed, and the colours and
// hooks an input paints with. Paint stores the layout in the input's view
// state so that hit testing, vertical movement, the input method and the next
// prepaint work from what was actually on screen.
//
// Lengths are logical pixels; offsets are display byte offsets (for a masked
// input, offsets into the bullets).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/input/editor/line_layout.hpp"
#include "platform/color.hpp"
#include "platform/element.hpp"
#include "platform/geometry.hpp"
#include "platform/highlight_style.hpp"

namespace base {
class Theme;
}

namespace input {

class HighlightStyleResolver;

struct LastLayout {
    std::vector<std::size_t> visible_lines;  // ascending; lines hidden in a fold are absent
    std::vector<std::size_t> line_starts;    // display offset of each visible line
    // Shared with the prepaint result, never copied.
    std::shared_ptr<const std::vector<LineLayout>> lines = std::make_shared<const std::vector<LineLayout>>();
    std::vector<float> line_indents;          // empty: 0 for all
    std::vector<std::uint8_t> line_aligns;    // empty: 3 (use text_align) for all
    std::vector<float> row_heights;           // shorter: 1.0 for the rest
    std::optional<float> wrap_width;
    std::size_t first_line = 0;
    std::size_t end_line = 0;  // exclusive
    std::size_t visible_start = 0;
    std::size_t visible_end = 0;
    std::optional<platform::Bounds> cursor_bounds;
    float visible_top = 0;
    float line_height = 0;
    float gutter_width = 0;
    float space_width = 0;
    float align_width = 0;
    bool wrap_indent = false;
    std::uint8_t text_align = 0;  // 0 left, 1 centre, 2 right

    // The layout of a buffer line that was laid out, else none.
    const LineLayout* line(std::size_t buffer_line) const;
    // Top of the visible line at `index` (a position in `visible_lines`).
    float line_top(std::size_t index) const;
    float row_height(std::size_t index) const { return index < row_heights.size() ? row_heights[index] : 1.0f; }
    float line_indent(std::size_t index) const { return index < line_indents.size() ? line_indents[index] : 0.0f; }
    // The alignment of a visible line: its override, else `text_align`.
    std::uint8_t line_align(std::size_t index) const;
    // What the line layouts' hit tests take.
    LineLayoutMetrics metrics() const;
    // Index of a buffer line in `visible_lines`.
    std::optional<std::size_t> index_of(std::size_t buffer_line) const;
};

using FoldIconBuilder = std::function<platform::AnyElement(std::size_t chevron_index, bool folded)>;

struct InputEditorStyle {
    // A colour whose alpha is 0 counts as unset.
    std::array<platform::Hsla, 4> diagnostic_colors{};  // by severity level 0..3
    platform::Hsla foreground{};
    platform::Hsla muted_foreground{};
    platform::Hsla background{};
    platform::Hsla guide_color{};
    platform::Hsla selection_color{};
    platform::Hsla cursor_color{};
    std::shared_ptr<FoldIconBuilder> fold_icon_builder;
    // Capture names to styles for the highlighter; none styles nothing.
    std::shared_ptr<const HighlightStyleResolver> highlight_styles;
    std::optional<platform::Hsla> whitespace_color;
    std::optional<platform::Hsla> current_line_background;
    std::optional<platform::Hsla> gutter_background;

    // Unset colours filled from the theme's tokens.
    InputEditorStyle resolved(const base::Theme& theme) const;
};

}  // namespace input
