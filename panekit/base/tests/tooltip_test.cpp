/*
 * Tests how a tooltip overlay times its showing and hiding, and where it places the tooltip. A
 * fixture hosts the overlay in a test app and counts its notifications. Each helper updates the
 * overlay and then lets the app run until it is idle, so what a request set going is in place
 * before the test moves the clock by hand. The expected times are 500 ms from request to show and
 * 300 ms from leaving to hide.
 */
#include "base/tooltip.hpp"

#include "platform/test_app.hpp"

#include <gtest/gtest.h>

namespace tooltip_test {

using namespace std::chrono_literals;
using platform::bounds;
using tooltip::TooltipOverlay;
using tooltip::TooltipRequest;

namespace {

struct Fixture {
    platform::TestApp t;
    platform::Entity<TooltipOverlay> overlay = t.app.new_entity<TooltipOverlay>([](platform::Context<TooltipOverlay>&) { return TooltipOverlay{}; });
    int notifications = 0;
    platform::Subscription counter;

    // The observer captures `this`, so a fixture must stay where it was constructed. The
    // subscription is the last member and so is destroyed first, before the count and the app it
    // refers to.
    Fixture() {
        counter = t.app.observe(overlay.id(), [this](platform::App&) {
            ++notifications;
            return true;
        });
    }

    void show(platform::Bounds b, popup::Side side = popup::Side::Top) {
        overlay.update(t.app, [&](TooltipOverlay& o, TooltipOverlay::Context& cx) {
            o.request_show(TooltipRequest{nullptr, b, side}, cx);
        });
        t.run_until_parked();
    }
    void hide_later() {
        overlay.update(t.app, [&](TooltipOverlay& o, TooltipOverlay::Context& cx) { o.request_hide(cx); });
        t.run_until_parked();
    }
    void hide_now() {
        overlay.update(t.app, [&](TooltipOverlay& o, TooltipOverlay::Context& cx) { o.hide(cx); });
        t.run_until_parked();
    }
    const TooltipOverlay& read() { return overlay.read(t.app); }
    bool shown() { return read().request().has_value(); }
};

}  // namespace

// 499 ms plus 1 ms pins the delay to exactly 500 ms. The version is 1 at the end, so the request
// cancelled earlier did not count as a shown tooltip.
TEST(TooltipOverlay, ShowsAfterTheDelayOnly) {
    Fixture f;
    f.show(bounds(10, 100, 50, 20));
    f.t.advance_clock(400ms);
    EXPECT_FALSE(f.shown());
    f.hide_later();  // leaving within the delay cancels the show
    f.t.advance_clock(1000ms);
    EXPECT_FALSE(f.shown());

    f.show(bounds(10, 100, 50, 20));
    f.t.advance_clock(499ms);
    EXPECT_FALSE(f.shown());
    f.t.advance_clock(1ms);
    EXPECT_TRUE(f.shown());
    EXPECT_FALSE(f.read().switching());
    EXPECT_EQ(f.read().version(), 1u);
}

// The clock does not move after the second request, so the switch happens without a delay. The
// transition keeps the bounds of the anchor that was left, and the second tooltip gets version 2.
TEST(TooltipOverlay, SwitchesAtOnceWhileOneIsShown) {
    Fixture f;
    f.show(bounds(10, 100, 50, 20));
    f.t.advance_clock(600ms);
    f.show(bounds(200, 100, 50, 20));
    EXPECT_EQ(f.read().request()->anchor_bounds, bounds(200, 100, 50, 20));
    EXPECT_TRUE(f.read().switching());
    auto tr = f.read().transition();
    ASSERT_TRUE(tr.switched);
    EXPECT_EQ(tr.switched->first, bounds(10, 100, 50, 20));
    EXPECT_EQ(tr.version, 2u);
}

TEST(TooltipOverlay, HideDelayBridgesTheGapBetweenElements) {
    Fixture f;
    f.show(bounds(10, 100, 50, 20));
    f.t.advance_clock(600ms);
    f.hide_later();
    f.t.advance_clock(200ms);
    EXPECT_TRUE(f.shown());
    f.show(bounds(80, 100, 50, 20));  // re-entered within 300 ms: shown at once, hide cancelled
    EXPECT_TRUE(f.shown());
    // Waiting far beyond the 300 ms shows that the pending hide was dropped, not just postponed.
    f.t.advance_clock(1000ms);
    EXPECT_TRUE(f.shown());

    f.hide_later();
    f.t.advance_clock(300ms);
    EXPECT_FALSE(f.shown());
    f.show(bounds(10, 100, 50, 20));  // the next one waits again
    f.t.advance_clock(499ms);
    EXPECT_FALSE(f.shown());
    f.t.advance_clock(1ms);
    EXPECT_TRUE(f.shown());
}

TEST(TooltipOverlay, TwoRequestsWithinTheDelayShowTheSecond) {
    Fixture f;
    f.show(bounds(10, 100, 50, 20));
    f.t.advance_clock(300ms);
    f.show(bounds(90, 100, 50, 20));
    // 600 ms after the first request and 300 ms after the second: the first would have shown by
    // now, so the second replaced it and started its own 500 ms.
    f.t.advance_clock(300ms);
    EXPECT_FALSE(f.shown());
    f.t.advance_clock(200ms);
    ASSERT_TRUE(f.shown());
    EXPECT_EQ(f.read().request()->anchor_bounds, bounds(90, 100, 50, 20));
}

TEST(TooltipOverlay, HideNotifiesOnlyWhenSomethingWasGoingOn) {
    Fixture f;
    f.hide_now();
    EXPECT_EQ(f.notifications, 0);
    f.show(bounds(10, 100, 50, 20));
    f.hide_now();  // only a pending show: cancelled, and observers hear of it
    EXPECT_EQ(f.notifications, 1);
    f.t.advance_clock(1000ms);
    EXPECT_FALSE(f.shown());
}

// The anchor spans x 100 to 150 and y 2 to 22. A tip 40 wide is centred at 100 + (50 - 40) / 2 =
// 105; above, it would start at 2 - 16 = -14, so it goes below, at 22.
TEST(TooltipOverlay, PlacementFlipsAndClamps) {
    Fixture f;
    popup::WindowArea window{{800, 600}, 0};
    f.show(bounds(100, 2, 50, 20), popup::Side::Top);  // no room above
    f.t.advance_clock(500ms);
    EXPECT_EQ(f.read().placement({40, 16}, window), (platform::Point{105, 22}));
    f.hide_now();
    f.show(bounds(100, 2, 50, 20), popup::Side::Auto);
    f.t.advance_clock(500ms);
    EXPECT_EQ(f.read().placement({40, 16}, window), (platform::Point{105, 22}));
    // Wider than the window: starts 4 from the left edge plus the client inset.
    EXPECT_EQ(f.read().placement({1000, 16}, popup::WindowArea{{800, 600}, 6}), (platform::Point{10, 22}));
}

}  // namespace tooltip_test
