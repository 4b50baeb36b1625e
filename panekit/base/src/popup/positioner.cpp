/*
 * Computes where floating content goes, as plain geometry with no access to the window. Each place
 * overload finds a wished position, from a point or from a side of a rectangle, and then pushes it
 * back inside the window limits. popup_anchor_point supplies the point for content that hangs from
 * a measured trigger.
 */
#include "base/positioner.hpp"

#include <algorithm>
#include <cmath>

namespace popup {

namespace {

// m is the smallest allowed left and top; lim holds the largest allowed right and bottom.
struct Limits {
    float m;
    Point lim;
};

Limits limits(const WindowArea& w, float margin) {
    float m = w.client_inset + margin;
    // An 800 by 600 window with no inset and a margin of 8 gives 8 and (792, 592). In a tiny
    // window the far limit stops at m, so it never falls below the near one.
    return {m, {std::max(w.viewport.width - m, m), std::max(w.viewport.height - m, m)}};
}

// Past the far limit the content moves back; its leading edge never goes
// above or left of the margin, so oversized content keeps its start visible.
Point keep_inside(Point p, Size size, const Limits& l) {
    if (p.x + size.width > l.lim.x) p.x = l.lim.x - size.width;
    if (p.y + size.height > l.lim.y) p.y = l.lim.y - size.height;
    // The near limit is tested last so that it wins: content 900 wide at x 100 with a far limit of
    // 792 goes to -108 and then to 8.
    if (p.x < l.m) p.x = l.m;
    if (p.y < l.m) p.y = l.m;
    return p;
}

}  // namespace

// Returns the top-left corner that puts the named anchor of the content on p: TopRight at (200,
// 50) with width 80 starts at x 120.
Point anchored_origin(Point p, Anchor anchor, Size s) {
    float w = s.width, h = s.height;
    switch (anchor) {
    case Anchor::TopLeft: return {p.x, p.y};
    case Anchor::TopRight: return {p.x - w, p.y};
    case Anchor::BottomLeft: return {p.x, p.y - h};
    case Anchor::BottomRight: return {p.x - w, p.y - h};
    case Anchor::TopCenter: return {p.x - w / 2, p.y};
    case Anchor::BottomCenter: return {p.x - w / 2, p.y - h};
    case Anchor::LeftCenter: return {p.x, p.y - h / 2};
    case Anchor::RightCenter: return {p.x - w, p.y - h / 2};
    }
    return p;
}

// Tries the wanted side, then the opposite one. With 32 free above and 532 below, content 100 high
// that asks for Top goes to Bottom.
Side choose_side(const BesideRect& b, Size size, float m, Point lim) {
    const Bounds& r = b.rect;
    float above = std::max(r.top() - m, 0.0f);
    float below = std::max(lim.y - r.bottom(), 0.0f);
    float left = std::max(r.left() - m, 0.0f);
    float right = std::max(lim.x - r.right(), 0.0f);
    float w = size.width, h = size.height;
    switch (b.side) {
    case Side::Top:
    case Side::Auto:
        if (h <= above) return Side::Top;
        if (h <= below) return Side::Bottom;
        // Neither side fits, so the roomier one is taken; a tie goes below, even when Top was
        // asked for.
        return below >= above ? Side::Bottom : Side::Top;
    case Side::Bottom:
        if (h <= below) return Side::Bottom;
        if (h <= above) return Side::Top;
        return below >= above ? Side::Bottom : Side::Top;
    case Side::Left:
        if (w <= left) return Side::Left;
        if (w <= right) return Side::Right;
        // Here a tie keeps the wanted side, unlike the vertical cases.
        return left < right ? Side::Right : Side::Left;
    case Side::Right:
        if (w <= right) return Side::Right;
        if (w <= left) return Side::Left;
        return right >= left ? Side::Right : Side::Left;
    }
    return Side::Top;
}

Point place(const AtPoint& a, Size size, float margin, const WindowArea& window) {
    return keep_inside(anchored_origin(a.position, a.anchor, size), size, limits(window, margin));
}

Point place(const BesideRect& b, Size size, float margin, const WindowArea& window) {
    Limits l = limits(window, margin);
    Side side = choose_side(b, size, l.m, l.lim);
    const Bounds& r = b.rect;
    float w = size.width, h = size.height;
    Point aligned;
    // Both coordinates are aligned, but the side chosen above replaces one of them: x is used for
    // Top and Bottom, y for Left and Right.
    switch (b.align) {
    case Align::Start: aligned = {r.left(), r.top()}; break;
    case Align::End: aligned = {r.right() - w, r.bottom() - h}; break;
    // Centres on the rectangle: left 100, width 40 and content 100 wide give 100 + 20 - 50 = 70.
    default: aligned = {r.left() + r.size.width / 2 - w / 2, r.top() + r.size.height / 2 - h / 2}; break;
    }
    Point p;
    switch (side) {
    case Side::Bottom: p = {aligned.x, r.bottom() + b.gap}; break;
    case Side::Left: p = {r.left() - w - b.gap, aligned.y}; break;
    case Side::Right: p = {r.right() + b.gap, aligned.y}; break;
    default: p = {aligned.x, r.top() - h - b.gap}; break;
    }
    return keep_inside(p, size, l);
}

Point round_to_pixels(Point p) { return {std::round(p.x), std::round(p.y)}; }

// The caller's rectangle has the trigger's bottom edge as its top. For a trigger from y 100 to 130
// the origin is 130 and the height 30, so the Top anchors give 130, below the trigger, and the
// Bottom anchors give 130 - 30 = 100, its upper edge.
Point popup_anchor_point(Bounds m, Anchor anchor) {
    float x = m.origin.x, y = m.origin.y, w = m.size.width, h = m.size.height;
    switch (anchor) {
    case Anchor::TopLeft: return {x, y};
    case Anchor::TopRight: return {x + w, y};
    case Anchor::BottomLeft: return {x, y - h};
    case Anchor::BottomRight: return {x + w, y - h};
    case Anchor::TopCenter: return {x + w / 2, y};
    case Anchor::BottomCenter: return {x + w / 2, y - h};
    // The middle-left and middle-right anchors keep the measured origin.
    case Anchor::LeftCenter:
    case Anchor::RightCenter: return {x, y};
    }
    return {x, y};
}

}  // namespace popup
