#pragma once
// Scroll margins of the text element: the padding kept around the cursor when
// it is scrolled into view, and the empty space allowed below the last line.
// Lengths are logical pixels; `line_height` is the layout's line height.

#include <cstddef>
#include <optional>

namespace input {

float cursor_surrounding_padding(bool auto_grow, std::optional<std::size_t> explicit_lines, std::size_t visible_rows,
                                 float line_height);
float empty_bottom_height(bool enabled, std::optional<std::size_t> explicit_lines, float viewport_height,
                          float line_height);

}  // namespace input

namespace input {
class LayoutMode;
// An auto-growing field keeps y within [min(0, viewport − content), 0]; every other layout leaves it.
float clamp_auto_grow_vertical_scroll_offset(const LayoutMode& mode, float y, float content_height,
                                             float viewport_height);
}  // namespace input
