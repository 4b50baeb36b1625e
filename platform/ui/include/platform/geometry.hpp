/*
 * Small value types for laying out boxes: a box keeps just an origin and a size, and its far edges
 * and centre are worked out from these on each call, so a change to either field moves them too.
 */
#pragma once

// Plain geometry in logical pixels: points, sizes, bounds, edges and corners.

#include <algorithm>
#include <optional>

namespace platform {

struct Point {
    float x = 0;
    float y = 0;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0;
    float height = 0;
    bool operator==(const Size&) const = default;
};

struct Bounds {
    Point origin;
    Size size;

    float left() const { return origin.x; }
    float top() const { return origin.y; }
    float right() const { return origin.x + size.width; }
    float bottom() const { return origin.y + size.height; }
    Point center() const { return {origin.x + size.width / 2, origin.y + size.height / 2}; }
    // Half-open: the right and bottom edges belong to the neighbour.
    bool contains(Point p) const { return p.x >= left() && p.x < right() && p.y >= top() && p.y < bottom(); }
    // Boxes that only touch still give a result, of zero width or height: x spans 0 to 10 and 10
    // to 15 give l = r = 10. `contains` is false for every point of such a box, so test the size
    // when an empty overlap matters.
    std::optional<Bounds> intersect(const Bounds& o) const {
        float l = std::max(left(), o.left()), t = std::max(top(), o.top());
        float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        if (r < l || b < t) return std::nullopt;
        return Bounds{{l, t}, {r - l, b - t}};
    }
    Bounds offset(Point by) const { return {origin + by, size}; }
    bool operator==(const Bounds&) const = default;
};

inline Bounds bounds(float x, float y, float width, float height) { return {{x, y}, {width, height}}; }

// Brace lists fill clockwise from the top: {1, 2, 3, 4} sets left to 4.
template <class T>
struct Edges {
    T top{};
    T right{};
    T bottom{};
    T left{};
    static Edges all(T v) { return {v, v, v, v}; }
    bool operator==(const Edges&) const = default;
};

// Brace lists run clockwise from the top left, so bottom_right comes before bottom_left.
template <class T>
struct Corners {
    T top_left{};
    T top_right{};
    T bottom_right{};
    T bottom_left{};
    static Corners all(T v) { return {v, v, v, v}; }
    bool operator==(const Corners&) const = default;
};

}  // namespace platform
