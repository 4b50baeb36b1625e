#include "base/virtual_list.hpp"

#include "base/scroll_handles.hpp"

#include <gtest/gtest.h>

namespace virtual_list_test {

using namespace virtual_list;

namespace {

std::shared_ptr<const std::vector<Size>> uniform(std::size_t n, float height) {
    return std::make_shared<const std::vector<Size>>(n, Size{50, height});
}

}  // namespace

TEST(VirtualList, RunningOffsetsWithGap) {
    ItemSizeLayout plain = compute_layout(uniform(1000, 20), Axis::Vertical, 0);
    EXPECT_FLOAT_EQ(plain.content_length, 20000);
    EXPECT_FLOAT_EQ(plain.origins[10], 200);
    ItemSizeLayout gapped = compute_layout(uniform(1000, 20), Axis::Vertical, 4);
    EXPECT_FLOAT_EQ(gapped.sizes[0], 24);
    EXPECT_FLOAT_EQ(gapped.sizes[999], 20);
    EXPECT_FLOAT_EQ(gapped.content_length, 999 * 24 + 20);
    ItemSizeLayout horizontal = compute_layout(uniform(3, 20), Axis::Horizontal, 0);
    EXPECT_FLOAT_EQ(horizontal.content_length, 150);
    ItemSizeLayout empty = compute_layout(std::make_shared<const std::vector<Size>>(), Axis::Vertical, 4);
    EXPECT_EQ(empty.content_length, 0);
    EXPECT_EQ(visible_range(empty, -30, 100, 0), (IndexRange{0, 0}));
}

TEST(VirtualList, VisibleRangeBuildsOneBeyondTheFarEdge) {
    ItemSizeLayout l = compute_layout(uniform(1000, 20), Axis::Vertical, 0);
    struct Case {
        float offset, viewport, padding;
        IndexRange expected;
    } cases[] = {
        {-210, 100, 0, {10, 17}},    // item 10 ends at 220 > 210; item 15 crosses 310
        {0, 100, 0, {0, 7}},
        {-19980, 100, 0, {999, 1000}},  // scrolled past: the end clamps
        {-19900, 100, 0, {995, 1000}},
        {-210, 100, 30, {9, 17}},   // padding at the start keeps an earlier item
        {0, 100000, 0, {0, 1000}},  // everything fits
    };
    for (const Case& c : cases) EXPECT_EQ(visible_range(l, c.offset, c.viewport, c.padding), c.expected) << c.offset;
}

TEST(VirtualList, RebuildOnlyWhenTheSizesChange) {
    auto sizes = uniform(5, 20);
    ItemSizeLayout l = compute_layout(sizes, Axis::Vertical, 0);
    EXPECT_FALSE(needs_rebuild(&l, sizes));
    EXPECT_FALSE(needs_rebuild(&l, uniform(5, 20)));  // an equal replacement keeps the layout
    EXPECT_TRUE(needs_rebuild(&l, uniform(5, 21)));
    EXPECT_TRUE(needs_rebuild(&l, uniform(4, 20)));
    EXPECT_TRUE(needs_rebuild(nullptr, sizes));
}

TEST(VirtualList, OffsetFollowsShrinkingContentAndStaysInRange) {
    // Items removed so that the content ends above the view: its end meets the view's end.
    EXPECT_FLOAT_EQ(shrink_offset(-900, 100, 500), -400);
    EXPECT_FLOAT_EQ(shrink_offset(-100, 100, 500), -100);
    EXPECT_FLOAT_EQ(shrink_offset(0, 100, 50), 0);
    EXPECT_FLOAT_EQ(clamp_offset(-900, 100, 500), -400);
    EXPECT_FLOAT_EQ(clamp_offset(40, 100, 500), 0);
    EXPECT_FLOAT_EQ(clamp_offset(-10, 100, 50), 0);  // content smaller than the view
}

TEST(VirtualList, ScrollToItem) {
    ItemSizeLayout l = compute_layout(uniform(1000, 20), Axis::Vertical, 0);
    EXPECT_FLOAT_EQ(apply_scroll_request(l, {50, 0, ScrollStrategy::Center}, 0, 100), -960);
    // Already fully visible: unchanged.
    EXPECT_FLOAT_EQ(apply_scroll_request(l, {3, 0, ScrollStrategy::Top}, -20, 100), -20);
    // Below the view: its end aligns with the view's end.
    EXPECT_FLOAT_EQ(apply_scroll_request(l, {50, 0, ScrollStrategy::Top}, 0, 100), -(1020 - 100));
    // Above the view: its start aligns with the view's start.
    EXPECT_FLOAT_EQ(apply_scroll_request(l, {2, 0, ScrollStrategy::Nearest}, -500, 100), -40);
    // The index offset counts, and a request past the end does nothing.
    EXPECT_FLOAT_EQ(apply_scroll_request(l, {48, 2, ScrollStrategy::Center}, 0, 100), -960);
    EXPECT_FLOAT_EQ(apply_scroll_request(l, {1000, 0, ScrollStrategy::Center}, -7, 100), -7);
    EXPECT_FLOAT_EQ(apply_scroll_request(l, {SIZE_MAX, 5, ScrollStrategy::Center}, -7, 100), -7);
}

TEST(VirtualListScrollHandle, DeferredRequestAndSharedState) {
    VirtualListScrollHandle handle;
    VirtualListScrollHandle copy = handle;
    handle.scroll_to_item(3, ScrollStrategy::Top);
    copy.scroll_to_item(50, ScrollStrategy::Center);  // replaces the pending one
    auto req = handle.take_request();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->index, 50u);
    EXPECT_FALSE(copy.take_request());  // consumed
    handle.set_offset({0, -5});
    EXPECT_EQ(copy.offset(), handle.offset());
}

}  // namespace virtual_list_test
