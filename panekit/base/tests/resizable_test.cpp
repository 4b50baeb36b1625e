/*
 * Tests the size arithmetic of ResizableState and panel_flex directly, with no window or mouse. A
 * state is first given its panel count, then the container's bounds, then each panel's measured
 * bounds and range; after that it can be resized, scaled or dragged. Requested sizes are limited
 * by the panels' ranges, and space that one neighbour cannot give is taken from the next.
 */
#include "base/resizable.hpp"

#include <gtest/gtest.h>

namespace resizable_test {

using namespace resizable;
using platform::bounds;

namespace {

// A horizontal group laid out with the given sizes and minimums.
ResizableState laid_out(std::vector<float> sizes, std::vector<float> mins) {
    ResizableState st;
    st.sync_panels_count(Axis::Horizontal, sizes.size());
    float total = 0;
    for (float s : sizes) total += s;
    // The container is exactly as long as the panels together, so measuring them causes no scaling
    // and the sizes stay as given.
    st.container_prepaint(bounds(0, 0, total, 50));
    float x = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        st.panel_prepaint(i, bounds(x, 0, sizes[i], 50), {mins[i], 1e9f});
        x += sizes[i];
    }
    return st;
}

}  // namespace

TEST(Resizable, DragTable) {
    struct Case {
        std::vector<float> sizes, mins;
        std::size_t handle;
        float requested;
        std::vector<float> expected;
    } cases[] = {
        {{300, 300}, {100, 100}, 0, 350, {350, 250}},
        {{300, 300}, {100, 100}, 0, 600, {500, 100}},  // the excess comes back off the first
        {{300, 300}, {100, 100}, 0, 50, {100, 500}},   // stops at its minimum; the second takes 200
        {{300, 200, 300}, {100, 100, 100}, 1, 50, {250, 100, 450}},
        {{200, 200, 200}, {100, 100, 100}, 0, 450, {400, 100, 100}},  // pushes through two neighbours
    };
    // In the fourth case the middle panel stops at 100 instead of 50, the missing 50 comes off the
    // first (300 to 250), and the last gains 150. In the fifth the first wants 250 more, but its
    // two neighbours can give only 100 each, so it ends at 400.
    for (const Case& c : cases) {
        ResizableState st = laid_out(c.sizes, c.mins);
        EXPECT_TRUE(st.resize_panel_at_handle(c.handle, c.requested));
        EXPECT_EQ(st.sizes, c.expected) << c.requested;
        // Each size is held both in sizes and in the panel's own entry, and a resize must keep the
        // two equal.
        for (std::size_t j = 0; j < c.expected.size(); ++j) EXPECT_EQ(st.panels[j].size, c.expected[j]);
    }
}

TEST(Resizable, NoChangeCases) {
    ResizableState st = laid_out({300, 300}, {100, 100});
    EXPECT_FALSE(st.resize_panel_at_handle(1, 200));  // no panel after the last
    EXPECT_FALSE(st.resize_panel_at_handle(0, 300));  // the same size
    EXPECT_FALSE(st.resize_panel_at_handle(7, 200));
}

TEST(Resizable, ScalesWithTheContainerOnceMeasured) {
    ResizableState st = laid_out({200, 400}, {100, 100});
    // The container grows from 600 to 900, so each size is multiplied by 1.5.
    EXPECT_TRUE(st.container_prepaint(bounds(0, 0, 900, 50)));
    EXPECT_EQ(st.sizes, (std::vector<float>{300, 600}));

    ResizableState partial;
    partial.sync_panels_count(Axis::Horizontal, 2);
    partial.container_prepaint(bounds(0, 0, 600, 50));
    partial.panel_prepaint(0, bounds(0, 0, 200, 50), {});
    EXPECT_FALSE(partial.container_prepaint(bounds(0, 0, 900, 50)));  // one panel unmeasured
    // The first panel keeps its measured 200, and the second still has the 100 that an unmeasured
    // panel starts with.
    EXPECT_EQ(partial.sizes, (std::vector<float>{200, 100}));
    // A size of exactly 100 is measured again at the next prepaint.
    partial.panel_prepaint(1, bounds(200, 0, 700, 50), {});
    EXPECT_EQ(partial.sizes[1], 700);
}

TEST(Resizable, PanelCountChanges) {
    ResizableState st = laid_out({300, 300}, {100, 100});
    EXPECT_FALSE(st.sync_panels_count(Axis::Horizontal, 3));  // appended, unmeasured: no scaling
    EXPECT_EQ(st.sizes, (std::vector<float>{300, 300, 100}));
    EXPECT_FALSE(st.panels[2].size);
    st = laid_out({300, 300, 300}, {100, 100, 100});
    // The two panels left fill 600 of a container 900 long, so both are scaled by 1.5 to 450.
    st.sync_panels_count(Axis::Horizontal, 2);
    EXPECT_EQ(st.sizes, (std::vector<float>{450, 450}));
    EXPECT_EQ(st.panels.size(), 2u);
}

TEST(Resizable, RemovingPanelsMidDragNeverAborts) {
    ResizableState st = laid_out({200, 200, 200}, {100, 100, 100});
    st.start_drag(1);
    // The dragged panel starts at x = 200, so a pointer at 450 asks for a size of 250.
    EXPECT_TRUE(st.drag_move({450, 10}));
    EXPECT_EQ(st.sizes[1], 250);
    st.sync_panels_count(Axis::Horizontal, 1);  // the dragged panel and its neighbour are gone
    EXPECT_FALSE(st.drag_move({500, 10}));
    st.sync_panels_count(Axis::Horizontal, 0);
    EXPECT_FALSE(st.drag_move({500, 10}));
    // Ending depends on the drag being active, not on the panel still existing; a second call
    // finds no drag and reports false.
    EXPECT_TRUE(st.drag_end());  // the drag still ends normally
    EXPECT_FALSE(st.resizing);
    EXPECT_FALSE(st.drag_end());
}

TEST(Resizable, VerticalDragUsesY) {
    ResizableState st;
    st.sync_panels_count(Axis::Vertical, 2);
    st.container_prepaint(bounds(0, 0, 50, 600));
    st.panel_prepaint(0, bounds(0, 0, 50, 300), {100, 1e9f});
    st.panel_prepaint(1, bounds(0, 300, 50, 300), {100, 1e9f});
    st.start_drag(0);
    // The x of 999 lies far outside the container and must have no effect; the size is y less the
    // panel's top, 350 - 0.
    EXPECT_TRUE(st.drag_move({999, 350}));
    EXPECT_EQ(st.sizes, (std::vector<float>{350, 250}));
}

TEST(Resizable, FlexBasis) {
    PanelFlex none = panel_flex(std::nullopt, std::nullopt, {});
    EXPECT_FALSE(none.basis);
    EXPECT_EQ(none.shrink, 1);
    PanelFlex initial = panel_flex(250, std::nullopt, {});
    EXPECT_EQ(initial.basis, 250);
    EXPECT_EQ(initial.grow, 0);
    EXPECT_EQ(initial.shrink, 0);
    // A recorded size wins over the initial one: 50 is raised to the minimum of 100, whereas using
    // the initial 250 would have given 250.
    PanelFlex recorded = panel_flex(250, 50, {100, 400});
    EXPECT_EQ(recorded.basis, 100);  // clamped into the range
    EXPECT_FALSE(recorded.grow);
}

TEST(ResizableDeathTest, MinimumAboveMaximumStops) {
    ResizableState st = laid_out({300, 300}, {100, 100});
    st.panels[0].size_range = {200, 150};
    // The statement runs in a child process, so the abort does not end the test run. The request
    // of 250 makes the state clamp into a range whose minimum, 200, is above its maximum, 150.
    EXPECT_DEATH(st.resize_panel_at_handle(0, 250), "assertion failed: min <= max");
}

}  // namespace resizable_test
