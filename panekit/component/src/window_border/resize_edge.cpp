/*
 * Maps a pointer position to the window edge or corner it would resize, and an edge to its cursor.
 * Both answers use the same ResizeEdge value, so the press test and the cursor zones of the window
 * border speak of the same eight places.
 */
#include "component/window_border.hpp"

namespace window_border {

using platform::ResizeEdge;

// Lays a band around each side of the inset content box, h to both sides, limits included. With
// insets of 10, a 200 by 100 window and h 4, the left band spans x 6 to 14 and the top band y 6 to
// 14, so (12, 8) gives top_left.
std::optional<ResizeEdge> resize_edge(platform::Edges<float> insets, platform::Tiling tiling, platform::Point p,
                                      platform::Size window_size, float h) {
    const float L = insets.left, T = insets.top;
    const float R = window_size.width - insets.right, B = window_size.height - insets.bottom;
    auto within = [](float v, float lo, float hi) { return lo <= v && v <= hi; };
    const bool left = within(p.x, L - h, L + h) && within(p.y, T - h, B + h);
    const bool right = within(p.x, R - h, R + h) && within(p.y, T - h, B + h);
    const bool top = within(p.y, T - h, T + h) && within(p.x, L - h, R + h);
    const bool bottom = within(p.y, B - h, B + h) && within(p.x, L - h, R + h);

    // Corners go first because two side bands overlap there and a side test would win. If one of
    // the two sides is tiled, the point falls through to the other: top tiled with left free
    // yields left.
    if (top && left && !tiling.top && !tiling.left) return ResizeEdge::top_left;
    if (top && right && !tiling.top && !tiling.right) return ResizeEdge::top_right;
    if (!tiling.bottom) {
        if (bottom && left && !tiling.left) return ResizeEdge::bottom_left;
        if (bottom && right && !tiling.right) return ResizeEdge::bottom_right;
    }
    if (top && !tiling.top) return ResizeEdge::top;
    // Bottom only inside its band: a press anywhere else must not start a
    // bottom resize (with no inset the backdrop is the whole window).
    if (bottom && !tiling.bottom) return ResizeEdge::bottom;
    if (left && !tiling.left) return ResizeEdge::left;
    if (right && !tiling.right) return ResizeEdge::right;
    return std::nullopt;
}

platform::CursorStyle cursor_for(ResizeEdge edge) {
    switch (edge) {
        case ResizeEdge::top:
        case ResizeEdge::bottom: return platform::CursorStyle::resize_up_down;
        case ResizeEdge::left:
        case ResizeEdge::right: return platform::CursorStyle::resize_left_right;
        case ResizeEdge::top_left:
        case ResizeEdge::bottom_right: return platform::CursorStyle::resize_up_left_down_right;
        case ResizeEdge::top_right:
        case ResizeEdge::bottom_left: return platform::CursorStyle::resize_up_right_down_left;
    }
    return platform::CursorStyle::arrow;
}

}  // namespace window_border
