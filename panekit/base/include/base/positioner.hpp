#pragma once
// Placement of floating content: at a point with an anchor, or beside a
// rectangle on a side that flips when the content does not fit, always kept
// inside the window. Window coordinates in logical pixels.

#include "platform/geometry.hpp"

#include <cstdint>

namespace popup {

using platform::Bounds;
using platform::Point;
using platform::Size;

// The point of the content box that is put at a given position.
enum class Anchor : std::uint8_t {
    TopLeft = 0,
    TopRight = 1,
    BottomLeft = 2,
    BottomRight = 3,
    TopCenter = 4,
    BottomCenter = 5,
    LeftCenter = 6,
    RightCenter = 7,
};

enum class Side : std::uint8_t { Top = 0, Bottom = 1, Left = 2, Right = 3, Auto = 4 };
enum class Align : std::uint8_t { Start = 0, Center = 1, End = 2 };

struct AtPoint {
    Point position;
    Anchor anchor = Anchor::TopLeft;
};

struct BesideRect {
    Bounds rect;
    Side side = Side::Top;
    Align align = Align::Center;
    float gap = 0;
};

// The window the content must stay in: its viewport size and the inset of
// its client area (0 when it has none).
struct WindowArea {
    Size viewport;
    float client_inset = 0;
};

// `position` moved so that the `anchor` point of a box of `size` lands on it.
Point anchored_origin(Point position, Anchor anchor, Size size);

// The side actually used beside `rect` for content of `size`, given the
// margin m and the far limits.
Side choose_side(const BesideRect& placement, Size size, float m, Point limit);

// The final origin of content of `size`, before rounding to whole pixels.
Point place(const AtPoint& placement, Size size, float margin, const WindowArea& window);
Point place(const BesideRect& placement, Size size, float margin, const WindowArea& window);

// Rounds each coordinate to the nearest whole pixel, halves away from zero.
Point round_to_pixels(Point p);

// Where a popup puts its content for `anchor`, from the trigger's measured
// rectangle (its top edge is the trigger's bottom edge).
Point popup_anchor_point(Bounds measured, Anchor anchor);

}  // namespace popup
