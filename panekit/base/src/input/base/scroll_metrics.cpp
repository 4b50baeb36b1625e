/*
 * Computes the padding kept around the cursor, the blank space under the text and the scroll range
 * of auto-growing inputs.
 */
#include "base/input/scroll_metrics.hpp"

#include <algorithm>

namespace input {

float cursor_surrounding_padding(bool auto_grow, std::optional<std::size_t> explicit_lines, std::size_t visible_rows,
                                 float line_height) {
    if (auto_grow) return line_height;
    float base = explicit_lines ? static_cast<float>(*explicit_lines) * line_height
                 : visible_rows < 24 ? line_height
                                     : 3 * line_height;
    // Half the visible height is the limit: 8 explicit lines of 20 over 10 visible rows give
    // min(160, 100) = 100. Auto-growing inputs returned earlier and skip this limit.
    return std::min(base, static_cast<float>(visible_rows) * line_height / 2);
}

float empty_bottom_height(bool enabled, std::optional<std::size_t> explicit_lines, float viewport_height,
                          float line_height) {
    if (!enabled) return 0;
    if (explicit_lines) return static_cast<float>(*explicit_lines) * line_height;
    return std::min(3 * line_height, viewport_height / 2);
}

}  // namespace input

#include "base/input/layout_mode.hpp"

namespace input {

float clamp_auto_grow_vertical_scroll_offset(const LayoutMode& mode, float y, float content_height,
                                             float viewport_height) {
    // Other modes get y back unchanged, with no clamping here.
    if (!mode.auto_grow_layout()) return y;
    return std::clamp(y, std::min(0.0f, viewport_height - content_height), 0.0f);
}

}  // namespace input
