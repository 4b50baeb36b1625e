#include "base/input/scroll_metrics.hpp"

#include <algorithm>

namespace input {

float cursor_surrounding_padding(bool auto_grow, std::optional<std::size_t> explicit_lines, std::size_t visible_rows,
                                 float line_height) {
    if (auto_grow) return line_height;
    float base = explicit_lines ? static_cast<float>(*explicit_lines) * line_height
                 : visible_rows < 24 ? line_height
                                     : 3 * line_height;
    return std::min(base, static_cast<float>(visible_rows) * line_height / 2);
}

float empty_bottom_height(bool enabled, std::optional<std::size_t> explicit_lines, float viewport_height,
                          float line_height) {
    if (!enabled) return 0;
    if (explicit_lines) return static_cast<float>(*explicit_lines) * line_height;
    return std::min(3 * line_height, viewport_height / 2);
}

}  // namespace input
