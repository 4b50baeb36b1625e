/*
 * Scrolls areas in a hosted window and checks where their content ends up. Each fixture takes a
 * closure that builds the element tree, and at() gives the bounds of an element by id, so the
 * scroll offset is read from the position of the first row. A negative wheel delta moves content
 * up or left, and the point given with it selects the area that scrolls.
 */
#include "hosted_view.hpp"
#include "component/scroll/scrollable.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace scrollable_test {

using component::ScrollAxis;
using component::Scrollable;
using platform::div;
using platform::px;

namespace {

using Fixture = component_test::HostedView;

// Only the first row gets an id, since its top edge is enough to show the offset. There is at
// least one row, even for n below 1.
platform::Div rows(const char* first_id, int n, float height) {
    platform::Div d = div().child(div().id(first_id).h(px(height)));
    for (int i = 1; i < n; ++i) d = std::move(d).child(div().h(px(height)));
    return d;
}

}  // namespace

TEST(Scrollable, ShortContentFillsTheArea) {
    Fixture f([] {
        return platform::AnyElement(div().w(px(200)).h(px(100)).child(
            Scrollable::make(rows("row", 1, 20), ScrollAxis::Vertical).id("area-box").into_element()));
    });
    EXPECT_EQ(f.at("area-box"), platform::bounds(0, 0, 200, 100));
    // The single row is 20 px high, so 100 shows the content box stretched to the area instead of
    // shrinking to the row.
    EXPECT_EQ(f.at("content").size.height, 100);
    // Nothing to scroll: the wheel leaves the content in place.
    f.window->simulate_scroll({50, 50}, {{0, -40}});
    EXPECT_EQ(f.at("row").top(), 0);
}

TEST(Scrollable, EachCallSiteKeepsItsOwnPosition) {
    // Neither area sets an id, so the separate make calls are what keep their positions apart.
    Fixture f([] {
        return platform::AnyElement(div().flex_row().child(div().w(px(100)).h(px(100)).child(
                                                              Scrollable::make(rows("first", 10, 30), ScrollAxis::Vertical).into_element()))
                                        .child(div().w(px(100)).h(px(100)).child(
                                            Scrollable::make(rows("second", 10, 30), ScrollAxis::Vertical).into_element())));
    });
    f.window->simulate_scroll({50, 50}, {{0, -40}});
    EXPECT_EQ(f.at("first").top(), -40);
    EXPECT_EQ(f.at("second").top(), 0);
    // Built anew on later frames, the area keeps where it was scrolled to.
    f.window->refresh();
    f.t.run_until_parked();
    EXPECT_EQ(f.at("first").top(), -40);
    // An x of 150 falls in the second area, which spans 100 to 200.
    f.window->simulate_scroll({150, 50}, {{0, -500}});
    EXPECT_EQ(f.at("second").top(), -200);  // 300 of content in a 100 px area
    EXPECT_EQ(f.at("first").top(), -40);
}

TEST(Scrollable, TakesTheElementsSizeOrTheFullParent) {
    Fixture f([] {
        return platform::AnyElement(div().w(px(300)).h(px(200)).flex_col()
                                        .child(Scrollable::make(rows("a", 1, 10).w(px(150)).h(px(80)), ScrollAxis::Vertical)
                                                   .id("fixed")
                                                   .into_element())
                                        .child(div().w(px(120)).h(px(60)).child(
                                            Scrollable::make(rows("b", 1, 10), ScrollAxis::Both).id("full").into_element())));
    });
    // The row is only 10 px high, so the 80 comes from the size set on the wrapped element.
    EXPECT_EQ(f.at("fixed").size, (platform::Size{150, 80}));
    EXPECT_EQ(f.at("full").size, (platform::Size{120, 60}));
}

TEST(Scrollable, AHorizontalAreaScrollsOnlyAlongX) {
    Fixture f([] {
        // The content is 600 by 440 px in a 200 by 100 area and overflows both ways, so a top of 0
        // is due to the axis and not to a lack of room to scroll.
        platform::Div wide = div().child(div().id("cell").w(px(600)).h(px(40))).child(div().w(px(600)).h(px(400)));
        return platform::AnyElement(div().w(px(200)).h(px(100)).child(
            Scrollable::make(std::move(wide), ScrollAxis::Horizontal).id("h").into_element()));
    });
    f.window->simulate_scroll({50, 50}, {{-100, -100}});
    EXPECT_EQ(f.at("cell").left(), -100);
    EXPECT_EQ(f.at("cell").top(), 0);
}

}  // namespace scrollable_test
