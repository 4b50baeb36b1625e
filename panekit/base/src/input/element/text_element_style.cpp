/*
 * Builds the layout style for a text field's box, and returns cursor rectangles shifted by the
 * vertical scroll.
 */
#include <algorithm>

#include "base/input/text_element.hpp"

namespace input {

platform::Style text_element_style(FieldKind kind, const LayoutMode& mode, float line_height) {
    platform::Style s;
    s.width = platform::percent(100);
    if (kind == FieldKind::SingleLine) {
        s.height = platform::px(line_height);
        return s;
    }
    std::size_t rows = 1;
    // With 20 px lines, 8 rows and a cap of 5, the minimum height is 100 px; without auto-grow it
    // is one line.
    if (const auto* g = mode.auto_grow_layout()) rows = std::min(mode.rows(), g->max_rows);
    s.height = platform::percent(100);
    s.min_height = platform::px(line_height * float(rows));
    s.flex_grow = 1.0f;
    return s;
}

std::vector<CursorLayout> PrepaintState::cursor_infos_with_scroll() const {
    std::vector<CursorLayout> out = cursors;
    for (auto& c : out) c.bounds.origin.y += scroll_offset.y;
    return out;
}

}  // namespace input
