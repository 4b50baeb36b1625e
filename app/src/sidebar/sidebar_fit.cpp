#include "sidebar/sidebar_fit.hpp"

#include <algorithm>

namespace quorvel {

SidebarFit fit_sidebar(float window_width, float left, float right) {
    const float min_left = min_favorites_pane_width;
    left = std::max(left, min_left);
    const float room = std::max(0.0f, window_width - min_editor_width);
    if (left + 1 + right <= room) return {left, right, true};
    if (room >= min_left + 1 + min_folder_pane_width) {
        const float kept_left = std::max(min_left, room - 1 - right);
        return {kept_left, room - 1 - kept_left, true};
    }
    return {0, room, false};
}

float side_panel_width(float content_width, float fraction) {
    const float width = std::clamp(fraction * content_width, 0.0f, std::max(0.0f, content_width - min_editor_width - 1));
    // A sliver would show nothing of the pane but its edge: it gives way whole.
    return width < min_side_panel_width ? 0 : width;
}

}  // namespace quorvel
