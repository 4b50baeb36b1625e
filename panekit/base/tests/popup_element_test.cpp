/*
 * Tests popups, tooltips and popovers drawn in a real test window of 400 by 300, checking where
 * elements land and how input opens and closes them. Content is found by element id through the
 * window's bounds, so a missing id means that it was not drawn. Placement depends on measured
 * sizes and on the clock, so the tests let pending work run until parked, or advance the clock,
 * before they read a result. The popover tests share a fixture that renders from its own fields
 * and records the open-change calls.
 */
#include "base/global_state.hpp"
#include "base/init.hpp"
#include "base/popover_element.hpp"
#include "base/popup_element.hpp"
#include "base/tooltip.hpp"

#include "platform/div.hpp"
#include "platform/frame_settle.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

namespace popup_element_test {

using namespace platform;
using namespace std::chrono_literals;

namespace {

WindowOptions small_window() {
    WindowOptions o;
    o.size = {400, 300};
    return o;
}

}  // namespace

TEST(PopupElement, ContentAppearsOneFrameAfterTheTriggerIsMeasured) {
    struct Case {
        float trigger_top;
        Bounds expected;
    };
    // Below the trigger, left edges aligned; near the bottom pushed up to the 8-pixel margin, not flipped.
    for (const Case& c : {Case{0, bounds(10, 20, 80, 30)}, Case{270, bounds(10, 262, 80, 30)}}) {
        // The trigger is 20 high, so content goes at 0 + 20 = 20 in the first case. In the second
        // it would span 290 to 320 in a window 300 high, so its top becomes 300 - 8 - 30 = 262.
        TestApp t;
        auto window = t.open_window(
            [&](Window&, App&) -> AnyElement {
                return AnyElement(div().size_full().child(
                    div().absolute().inset(px(c.trigger_top), auto_length(), auto_length(), px(10)).child(
                        popup::Popup("p", AnyElement(div().w(px(50)).h(px(20))))
                            .content(AnyElement(div().id("pc").w(px(80)).h(px(30))))
                            .into_element())));
            },
            small_window());
        EXPECT_FALSE(window->bounds_of("pc"));  // the first frame only measures
        // ... and is drawn again before it is shown, so no frame on screen lacks the content.
        EXPECT_TRUE(redraw_requested(*window));
        t.run_until_parked();
        EXPECT_EQ(window->bounds_of("pc"), c.expected);
    }
}

TEST(PopupElement, TooltipFlipsBelowAndClampsIntoTheWindow) {
    struct Case {
        Bounds anchor;
        float width;
        popup::Side side;
        Bounds expected;
    };
    // The tip is centred on the anchor: 100 + 25 - 30 = 95. With the anchor's top at 2 a tip 20
    // high does not fit above, so it goes to 2 + 20 = 22; with the top at 100 it fits at 80. A
    // width of 500 would start at 125 - 250 = -125 and is held at the margin of 4, overflowing on
    // the right.
    for (const Case& c : {Case{bounds(100, 2, 50, 20), 60, popup::Side::Top, bounds(95, 22, 60, 20)},     // no room above
                          Case{bounds(100, 2, 50, 20), 60, popup::Side::Auto, bounds(95, 22, 60, 20)},
                          Case{bounds(100, 100, 50, 20), 60, popup::Side::Top, bounds(95, 80, 60, 20)},
                          Case{bounds(100, 100, 50, 20), 500, popup::Side::Bottom, bounds(4, 120, 500, 20)}}) {  // wider than the window
        TestApp t;
        auto overlay = t.app.new_entity<tooltip::TooltipOverlay>(
            [](Context<tooltip::TooltipOverlay>&) { return tooltip::TooltipOverlay{}; });
        auto window = t.open_window(overlay, small_window());
        float w = c.width;
        overlay.update(t.app, [&](tooltip::TooltipOverlay& o, tooltip::TooltipOverlay::Context& cx) {
            o.request_show({[w](Window&, App&) { return AnyElement(div().id("tip").w(px(w)).h(px(20))); }, c.anchor, c.side}, cx);
        });
        t.run_until_parked();
        EXPECT_FALSE(window->bounds_of("tip"));
        // The request only starts a wait: running the pending work shows nothing until the test
        // clock has moved on.
        t.advance_clock(500ms);
        EXPECT_EQ(window->bounds_of("tip"), c.expected);
        // The tooltip never blocks the mouse: a press at its place hovers nothing of it.
        window->simulate_mouse_move(c.expected.center());
        EXPECT_EQ(window->cursor_style_at(c.expected.center()), CursorStyle::arrow);
    }
}

namespace {

// Member order matters here: t comes first because elsewhere is built from its app, and window
// comes last so that it is destroyed before the fields its render callback reads through this.
struct PopoverFixture {
    TestApp t;
    // When set, the value is passed to the popover on each render; when empty, the popover keeps
    // its own open state.
    std::optional<bool> driven;
    bool dismiss_outside = true;
    bool framed = false;  // the content is a panel that blocks the mouse, as the kit's framed popovers are
    std::vector<bool> changes;
    std::optional<Entity<::popover::PopoverState>> seen;
    FocusHandle elsewhere{t.app};
    std::unique_ptr<Window> window;

    // The render callback reads driven, dismiss_outside and framed, so a test sets them before
    // calling this if the first frame is to see them.
    void open() {
        base::init(t.app);
        window = t.open_window(
            [this](Window&, App&) -> AnyElement {
                auto p = base::Popover("pop")
                             .dismiss_on_click_outside(dismiss_outside)
                             .trigger([](bool, Window&, App&) { return AnyElement(div().id("trigger").w(px(50)).h(px(20))); })
                             .content([this](::popover::PopoverState&, Window&, Context<::popover::PopoverState>& cx) {
                                 // Recorded while the content is being rendered, so seen stays
                                 // empty until the popover has been open once.
                                 seen = cx.entity();
                                 Div inside = div().id("inside").w(px(100)).h(px(60));
                                 if (framed) inside = std::move(inside).block_mouse();
                                 return AnyElement(std::move(inside));
                             })
                             .on_open_change([this](bool open, Window&, App&) { changes.push_back(open); });
                if (driven) p = std::move(p).open(*driven);
                return AnyElement(div().size_full().child(std::move(p).into_element()).child(
                    div().id("elsewhere").w(px(50)).h(px(20)).track_focus(elsewhere)));
            },
            small_window());
        t.run_until_parked();
    }
    bool shown() const { return window->bounds_of("inside").has_value(); }
    // A whole click at p. The move puts the pointer there before the button goes down, and the
    // final run lets the resulting frame be drawn, so shown() can be read straight afterwards.
    void press(Point p, MouseButton b = MouseButton::left) {
        window->simulate_mouse_move(p);
        window->simulate_mouse_down(p, b);
        window->simulate_mouse_up(p, b);
        t.run_until_parked();
    }
};

}  // namespace

TEST(PopoverElement, TriggerButtonTogglesAndOtherButtonsDoNothing) {
    PopoverFixture f;
    f.open();
    EXPECT_FALSE(f.shown());
    f.press({10, 10}, MouseButton::right);
    EXPECT_FALSE(f.shown());
    f.press({10, 10});
    EXPECT_TRUE(f.shown());
    EXPECT_TRUE(base::GlobalState::is_in_deferred_context(f.t.app));
    // The trigger starts at the window's top and is 20 high, so its bottom edge is at 20.
    EXPECT_EQ(f.window->bounds_of("inside")->top(), 20);  // under the trigger
    f.press({10, 10});
    EXPECT_FALSE(f.shown());
    EXPECT_FALSE(base::GlobalState::is_in_deferred_context(f.t.app));
    EXPECT_EQ(f.changes, (std::vector<bool>{true, false}));
}

TEST(PopoverElement, EscapeAndOutsidePressesDismiss) {
    for (bool outside : {true, false}) {
        PopoverFixture f;
        f.dismiss_outside = outside;
        f.open();
        f.press({10, 10});
        ASSERT_TRUE(f.shown());
        f.press({300, 250});  // outside the content and the trigger
        EXPECT_EQ(f.shown(), !outside);
        // Both rounds must end with the same two calls: with outside dismissal on, the press
        // supplies the false; with it off, Escape does.
        if (!outside) {
            f.window->simulate_keystrokes("escape");  // the content holds the focus
            EXPECT_FALSE(f.shown());
        }
        EXPECT_EQ(f.changes, (std::vector<bool>{true, false}));
    }
}

TEST(PopoverElement, PressesOnFramedContentKeepItOpen) {
    PopoverFixture f;
    f.framed = true;
    f.open();
    f.press({10, 10});
    ASSERT_TRUE(f.shown());
    f.press({40, 50});  // on the panel, which hides the content's own box from the pointer
    EXPECT_TRUE(f.shown());
    // Content that blocks the mouse must not switch off outside dismissal, so a press beyond the
    // panel still closes it.
    f.press({300, 250});
    EXPECT_FALSE(f.shown());
    EXPECT_EQ(f.changes, (std::vector<bool>{true, false}));
}

TEST(PopoverElement, EscapeGivesTheFocusBack) {
    PopoverFixture f;
    f.open();
    // The focus is placed before the popover opens, because closing returns it to the handle that
    // held it at the opening.
    f.window->focus(f.elsewhere);
    f.press({10, 10});
    ASSERT_TRUE(f.shown());
    EXPECT_NE(f.window->focused(), f.elsewhere.id());  // the popover took it
    f.window->simulate_keystrokes("escape");
    EXPECT_FALSE(f.shown());
    EXPECT_EQ(f.window->focused(), f.elsewhere.id());
}

TEST(PopoverElement, DrivenOpenStateCallsNoCallback) {
    PopoverFixture f;
    f.driven = true;
    f.open();
    EXPECT_TRUE(f.shown());
    EXPECT_TRUE(f.changes.empty());
    f.window->simulate_keystrokes("escape");
    // Opening through the setting left the list empty, so this false comes from Escape alone: a
    // close by the user is reported even while the popover is driven.
    EXPECT_EQ(f.changes, (std::vector<bool>{false}));
    // The next render opens it again, silently, while `open` stays set.
    f.window->refresh();
    f.t.run_until_parked();
    EXPECT_TRUE(f.shown());
    EXPECT_EQ(f.changes, (std::vector<bool>{false}));
}

TEST(PopoverElement, DismissEventFromTheStateCloses) {
    PopoverFixture f;
    f.open();
    f.press({10, 10});
    // The content must have been rendered for seen to hold the state, and the next line
    // dereferences it, so the test stops here otherwise.
    ASSERT_TRUE(f.shown() && f.seen);
    // Closes by an event from the state's own context instead of by input; the callback must still
    // hear of it once.
    f.seen->update(f.t.app, [](::popover::PopoverState&, Context<::popover::PopoverState>& cx) { cx.emit(base::DismissEvent{}); });
    f.t.run_until_parked();
    EXPECT_FALSE(f.shown());
    EXPECT_EQ(f.changes, (std::vector<bool>{true, false}));
}

}  // namespace popup_element_test
