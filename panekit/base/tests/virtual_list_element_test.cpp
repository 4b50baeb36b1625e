/*
 * Tests a list that builds only the rows near its visible part, using a real window in a test app.
 * The fixture's callback records each range it is asked for, and the tests compare that range, the
 * laid out bounds and the scroll offset after a frame. Offsets are negative when scrolled down,
 * and with equal rows of 20 in a view of 100 each expected number can be worked out by hand.
 */
#include "base/virtual_list_element.hpp"

#include "platform/div.hpp"
#include "platform/text.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace virtual_list_element_test {

using namespace platform;
using virtual_list::IndexRange;

namespace {

// A 200 × 100 vertical list of `count` rows 20 high; records the ranges asked for.
struct Fixture {
    TestApp t;
    virtual_list::VirtualListScrollHandle handle;
    std::shared_ptr<const std::vector<Size>> sizes;
    std::vector<IndexRange> asked;
    std::size_t extra = 0;  // surplus elements the callback returns
    std::unique_ptr<Window> window;

    explicit Fixture(std::size_t count) : sizes(std::make_shared<const std::vector<Size>>(count, Size{200, 20})) {}

    void open() {
        // The window keeps this closure and runs it for each build. It reads `sizes` and `extra`
        // through `this`, so a changed value counts from the next frame, and the fixture must
        // outlive its use and not move.
        window = t.open_window([this](Window&, App&) -> AnyElement {
            auto list = virtual_list::VirtualList(
                            "list", virtual_list::Axis::Vertical, sizes,
                            [this](IndexRange r, Window&, App&) {
                                asked.push_back(r);
                                std::vector<AnyElement> out;
                                for (std::size_t i = r.start; i < r.end + extra; ++i)
                                    out.push_back(AnyElement(div().id(ElementId("row", i)).child(platform::text(fmt::format("row {}", i)))));
                                return out;
                            })
                            .track_scroll(handle);
            return AnyElement(div().w(px(200)).h(px(100)).child(std::move(list)));
        });
        t.run_until_parked();
    }
    // Tests that change the handle or the sizes call this to get a frame that sees the change.
    void redraw() {
        window->refresh();
        t.run_until_parked();
    }
    float offset() const { return handle.offset().y; }
};

}  // namespace

TEST(VirtualListElement, BuildsAndPaintsOnlyTheVisibleRowsPlusOne) {
    Fixture f(1000);
    f.open();
    ASSERT_FALSE(f.asked.empty());
    // Rows 0 to 4 fill the 100 of the view, row 5 starts exactly at its edge, and row 6 is the one
    // extra; the end of the range is exclusive.
    EXPECT_EQ(f.asked.back(), (IndexRange{0, 7}));

    f.handle.set_offset({0, -210});
    f.asked.clear();
    f.redraw();
    ASSERT_FALSE(f.asked.empty());
    // The view covers 210 to 310, which touches rows 10 to 15; row 16 is the extra one.
    EXPECT_EQ(f.asked.back(), (IndexRange{10, 17}));
    auto row10 = f.window->bounds_of(ElementId("row", 10));
    ASSERT_TRUE(row10);
    EXPECT_EQ(row10->top(), 200 - 210);
    EXPECT_FALSE(f.window->bounds_of(ElementId("row", 9)));
    EXPECT_FALSE(f.window->bounds_of(ElementId("row", 17)));
    std::string painted = f.window->scene().text();
    EXPECT_NE(painted.find("row 16"), std::string::npos);
    EXPECT_EQ(painted.find("row 17"), std::string::npos);
}

TEST(VirtualListElement, WheelScrollsWithinTheContentAndDropsSurplusElements) {
    Fixture f(30);  // 600 of content in a 100-high view
    f.extra = 5;
    f.open();
    f.window->simulate_scroll({50, 50}, ScrollDelta{{0, -10000}, false});
    // The offset stops at 100 - 600 = -500, where the last row ends at the view's end.
    EXPECT_EQ(f.offset(), -500);
    EXPECT_FALSE(f.window->bounds_of(ElementId("row", 30)));  // beyond the range: never laid out
}

TEST(VirtualListElement, ScrollToItemRunsOnTheNextFrame) {
    struct Case {
        std::size_t index;
        virtual_list::ScrollStrategy strategy;
        float start_offset;
        float expected;
    };
    // Row 50 spans 1000 to 1020, so centring it gives 1010 - 50 = 960. Row 20 ends at 420, and 420
    // - 100 = 320 brings that end to the view's end. Row 5 starts at 100. A row already in view
    // does not move, even with the strategy that aligns tops.
    for (const Case& c : {Case{50, virtual_list::ScrollStrategy::Center, 0, -960},
                          Case{2, virtual_list::ScrollStrategy::Top, 0, 0},           // already in view
                          Case{20, virtual_list::ScrollStrategy::Nearest, 0, -320},   // its end at the view's end
                          Case{5, virtual_list::ScrollStrategy::Top, -400, -100},     // its start at the view's start
                          Case{5000, virtual_list::ScrollStrategy::Top, -40, -40}}) { // past the end: consumed, ignored
        Fixture f(1000);
        f.open();
        f.handle.set_offset({0, c.start_offset});
        f.redraw();
        f.handle.scroll_to_item(c.index, c.strategy);
        EXPECT_EQ(f.offset(), c.start_offset);  // nothing moves before the frame
        f.redraw();
        EXPECT_EQ(f.offset(), c.expected) << c.index;
        // The request is gone after one frame, also for the index past the end, so it cannot move
        // the list again later.
        EXPECT_FALSE(f.handle.take_request());
    }
}

TEST(VirtualListElement, EmptyListBuildsNothingAndShrinkingPullsTheOffsetBack) {
    Fixture empty(0);
    empty.open();
    EXPECT_TRUE(empty.asked.empty());

    Fixture f(100);
    f.open();
    f.handle.set_offset({0, -1500});
    f.redraw();
    // The sizes are shared and const, so a new vector replaces the old one. Its 20 rows make 400,
    // which allows an offset of at most 400 - 100 = 300.
    f.sizes = std::make_shared<const std::vector<Size>>(20, Size{200, 20});
    f.redraw();
    EXPECT_EQ(f.offset(), -300);  // the content's end meets the view's end
}

}  // namespace virtual_list_element_test
