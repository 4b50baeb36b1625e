#include "base/positioner.hpp"

#include <gtest/gtest.h>

namespace positioner_test {

using namespace popup;
using platform::bounds;

TEST(Positioner, SideFlipsAndAligns) {
    WindowArea window{{800, 600}, 0};
    struct Case {
        const char* name;
        BesideRect placement;
        Size content;
        Point expected;
    } cases[] = {
        // 10 of room above, 300 below, content 40 high: below, gap under the rectangle.
        {"top flips down", {bounds(100, 10, 50, 20), Side::Top, Align::Start, 5}, {60, 40}, {100, 35}},
        {"top fits", {bounds(100, 200, 50, 20), Side::Top, Align::Start, 5}, {60, 40}, {100, 155}},
        {"auto is top", {bounds(100, 200, 50, 20), Side::Auto, Align::Start, 5}, {60, 40}, {100, 155}},
        // Content higher than both rooms of 120 and 120 (window 260 high): ties go to the bottom.
        {"tie goes down", {bounds(0, 120, 10, 20), Side::Top, Align::Start, 0}, {10, 200}, {0, 60}},
        {"bottom fits", {bounds(100, 100, 50, 20), Side::Bottom, Align::Center, 0}, {20, 40}, {115, 120}},
        {"bottom flips up", {bounds(100, 550, 50, 20), Side::Bottom, Align::Center, 0}, {20, 40}, {115, 510}},
        // Neither side fits, equal room: Left stays left, Right stays right.
        {"left stays left", {bounds(300, 100, 200, 20), Side::Left, Align::Start, 0}, {400, 10}, {0, 100}},
        {"right stays right", {bounds(300, 100, 200, 20), Side::Right, Align::Start, 0}, {400, 10}, {400, 100}},
        {"left fits", {bounds(300, 100, 200, 20), Side::Left, Align::Start, 0}, {100, 10}, {200, 100}},
        {"right flips left", {bounds(700, 100, 50, 20), Side::Right, Align::Start, 0}, {100, 10}, {600, 100}},
        // End aligns the far edges with the rectangle's.
        {"end on top", {bounds(100, 200, 50, 20), Side::Top, Align::End, 0}, {30, 10}, {120, 190}},
        {"end on right", {bounds(100, 200, 50, 20), Side::Right, Align::End, 0}, {30, 10}, {150, 210}},
    };
    for (const Case& c : cases) {
        WindowArea w = window;
        if (std::string_view(c.name) == "tie goes down") w.viewport.height = 260;
        EXPECT_EQ(place(c.placement, c.content, 0, w), c.expected) << c.name;
    }
}

TEST(Positioner, ClampsIntoTheWindow) {
    WindowArea window{{800, 600}, 0};
    struct Case {
        const char* name;
        AtPoint placement;
        Size content;
        float margin;
        Point expected;
    } cases[] = {
        {"fits", {{100, 100}, Anchor::TopLeft}, {50, 50}, 8, {100, 100}},
        {"anchor bottom right", {{100, 100}, Anchor::BottomRight}, {50, 40}, 8, {50, 60}},
        {"anchor centres", {{100, 100}, Anchor::TopCenter}, {50, 40}, 8, {75, 100}},
        {"left/right centre", {{100, 100}, Anchor::RightCenter}, {50, 40}, 8, {50, 80}},
        {"pushed up from the bottom", {{100, 590}, Anchor::TopLeft}, {50, 40}, 8, {100, 552}},
        {"pushed left", {{790, 10}, Anchor::TopLeft}, {50, 40}, 8, {742, 10}},
        // Taller than the window: the top stays at the margin.
        {"taller than the window", {{100, 300}, Anchor::TopLeft}, {50, 900}, 8, {100, 8}},
        {"wider than the window", {{100, 300}, Anchor::TopLeft}, {1200, 10}, 4, {4, 300}},
        {"negative position", {{-50, -50}, Anchor::TopLeft}, {10, 10}, 4, {4, 4}},
    };
    for (const Case& c : cases) EXPECT_EQ(place(c.placement, c.content, c.margin, window), c.expected) << c.name;
    // The client-area inset adds to the margin.
    EXPECT_EQ(place(AtPoint{{100, 590}, Anchor::TopLeft}, {50, 40}, 8, WindowArea{{800, 600}, 10}), (Point{100, 542}));
    EXPECT_EQ(place(AtPoint{{0, 0}, Anchor::TopLeft}, {1200, 10}, 4, WindowArea{{800, 600}, 10}), (Point{14, 14}));
    // A window smaller than two margins: the far limit never drops below the margin.
    EXPECT_EQ(place(AtPoint{{5, 5}, Anchor::TopLeft}, {10, 10}, 8, WindowArea{{10, 10}, 0}), (Point{8, 8}));
}

TEST(Positioner, RoundingAndPopupAnchors) {
    EXPECT_EQ(round_to_pixels({1.5f, -1.5f}), (Point{2, -2}));
    EXPECT_EQ(round_to_pixels({1.49f, 2.51f}), (Point{1, 3}));
    Bounds m = bounds(10, 50, 100, 30);  // top edge is the trigger's bottom
    EXPECT_EQ(popup_anchor_point(m, Anchor::TopLeft), (Point{10, 50}));
    EXPECT_EQ(popup_anchor_point(m, Anchor::BottomLeft), (Point{10, 20}));
    EXPECT_EQ(popup_anchor_point(m, Anchor::BottomCenter), (Point{60, 20}));
    EXPECT_EQ(popup_anchor_point(m, Anchor::TopRight), (Point{110, 50}));
    EXPECT_EQ(popup_anchor_point(m, Anchor::LeftCenter), (Point{10, 50}));
}

}  // namespace positioner_test
