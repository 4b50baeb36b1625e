/*
 * Checks which axis a scroll gesture counts for, first through the delta function alone and then
 * in a window where a wide area sits inside a vertically scrolling page. The offsets add up from
 * one gesture to the next.
 */
#include "base/scrollable_mask.hpp"

#include "platform/test_app.hpp"

#include <gtest/gtest.h>

namespace scrollable_mask_test {

using namespace platform;

// A tie counts as vertical: {20, -20} gives 0 sideways.
TEST(ScrollableMask, DominantAxisOfAGesture) {
    struct Case {
        Point delta;
        float sideways;
    };
    for (const Case& c : {Case{{-30, 5}, -30}, Case{{5, -30}, 0}, Case{{20, -20}, 0}, Case{{-7, 0}, -7}, Case{{0, 0}, 0}})
        EXPECT_EQ(scrollable_mask::ScrollableMask::horizontal_delta(c.delta), c.sideways) << c.delta.x << "," << c.delta.y;
}

TEST(ScrollableMask, SidewaysGesturesScrollTheAreaAndOthersThePage) {
    TestApp t;
    ScrollHandle page, area;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        return AnyElement(div().w(px(300)).h(px(200)).overflow_y_scroll().track_scroll(page)
                              .child(horizontal_scroll_area("wide", area, StyleRefinement{},
                                                            AnyElement(div().w(px(1000)).h(px(50)))))
                              .child(div().h(px(600))));
    });
    t.run_until_parked();
    ASSERT_TRUE(window->bounds_of("wide"));
    EXPECT_EQ(window->bounds_of("wide")->size.height, 50);

    // Mostly sideways, so the area takes the -40 and the 3 down is dropped rather than passed to
    // the page.
    window->simulate_scroll({100, 20}, ScrollDelta{{-40, 3}, false});
    EXPECT_EQ(area.offset().x, -40);
    EXPECT_EQ(page.offset().y, 0);

    window->simulate_scroll({100, 20}, ScrollDelta{{-10, -30}, false});
    EXPECT_EQ(area.offset().x, -40);
    EXPECT_EQ(page.offset().y, -30);

    // Lines count in line heights of the current text style.
    float line = 20;  // 16 px × 1.25
    // The area now spans -30 to 20 in the window, so the pointer moves to y 5 to stay over it.
    window->simulate_scroll({100, 5}, ScrollDelta{{-1, 0}, true});  // the page has moved up 30
    EXPECT_EQ(area.offset().x, -40 - line);
}

}  // namespace scrollable_mask_test
