/*
 * Puts a calendar and a date picker in a test window and drives them with clicks, keys and
 * actions. The calendar tests share one fixture: input goes to the elements, CalendarState changes
 * its model, and results are read from that model, the emitted events or the redrawn window. Day
 * ids carry the date and the week row, so finding one also proves where the day was laid out. The
 * date picker test builds its own window per case and records the open and close requests.
 */
#include "base/actions.hpp"
#include "base/calendar_element.hpp"

#include "platform/test_app.hpp"

#include <gtest/gtest.h>

namespace calendar_element_test {

using namespace platform;
using namespace std::chrono;
using calendar::Day;

namespace {

Day ymd(int y, unsigned m, unsigned d) { return Day(year(y), month(m), day(d)); }

// Member order matters: state needs t, sub needs state's id, and the subscription callback writes
// to events. The callbacks capture this, so a fixture must not be moved.
struct Fixture {
    TestApp t;
    Entity<calendar::CalendarState> state = t.app.new_entity<calendar::CalendarState>(
        [](calendar::CalendarState::Cx& cx) { return calendar::CalendarState::make(cx, ymd(2024, 5, 15)); });
    std::vector<calendar::Date> events;
    Subscription sub = t.app.subscribe<calendar::CalendarEvent>(state.id(), [this](const calendar::CalendarEvent& e, App&) {
        events.push_back(e.date);
        return true;
    });
    std::unique_ptr<Window> window;

    Fixture() {
        WindowOptions o;
        o.size = {600, 400};
        window = t.open_window(
            [this](Window&, App&) -> AnyElement {
                return calendar::Calendar("cal", state)
                    .item([](calendar::CalendarItem item, const calendar::ItemState& st, Window&, App&) {
                        // A renderer that swaps a cell's content keeps what the cell does.
                        if (st.kind == calendar::CalendarItemKind::Next)
                            item = std::move(item).clear_children(), item.div() = std::move(item.div()).child("next");
                        // The fixed size gives the cells an area, which click() needs to find a
                        // centre to press.
                        return AnyElement(std::move(item.div()).w(px(40)).h(px(20)));
                    })
                    .into_element();
            },
            o);
        t.run_until_parked();
    }
    void click(const char* id) {
        // The bounds are looked up at each click because a view change lays the cells out anew.
        auto b = window->bounds_of(id);
        // A fatal assertion in a helper ends only the helper, so the test goes on after a missing
        // id; the id in the message tells which click it was.
        ASSERT_TRUE(b) << id;
        window->simulate_click(b->center());
        t.run_until_parked();
    }
    const calendar::CalendarModel& model() { return state.read(t.app).model; }
};

}  // namespace

TEST(CalendarElement, DrawsTheMonthGridAndSelectsAClickedDay) {
    Fixture f;
    // May 2024 starts on a Wednesday: the grid opens on Sunday 28 April, 10 May is in the second week.
    EXPECT_TRUE(f.window->bounds_of("calendar-2024-04-28-0-0"));
    // 1 June is the Saturday that closes the fifth week, row 4 counted from 0. The next day would
    // need a sixth row, which must not be drawn.
    EXPECT_TRUE(f.window->bounds_of("calendar-2024-06-01-0-4"));
    EXPECT_FALSE(f.window->bounds_of("calendar-2024-06-02-0-5"));
    auto label = f.window->accessibility_of("calendar-2024-05-10-0-1");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->label, "2024-05-10");
    std::string texts = f.window->scene().text();
    // The left arrow of the previous button is still there, while the right arrow is gone because
    // the item callback put the word "next" in its place.
    EXPECT_NE(texts.find("\u2039"), std::string::npos);
    EXPECT_NE(texts.find("2024"), std::string::npos);
    EXPECT_EQ(texts.find("\u203a"), std::string::npos);
    EXPECT_NE(texts.find("next"), std::string::npos);

    f.click("calendar-2024-05-10-0-1");
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0], calendar::Date::single(ymd(2024, 5, 10)));
    f.click("calendar-next");  // its content was replaced, its click stays
    EXPECT_EQ(f.model().month, 6u);
}

TEST(CalendarElement, DisabledDaysTakeNoClicks) {
    Fixture f;
    f.state.update(f.t.app, [](calendar::CalendarState& s, calendar::CalendarState::Cx& cx) {
        // Weekdays count from Sunday as 0, so 5 disables Fridays.
        s.set_disabled_matcher_shared(std::make_shared<const calendar::Matcher>(calendar::Matcher{calendar::Matcher::Weekdays{{5}}}));
        cx.notify();
    });
    f.t.run_until_parked();
    f.click("calendar-2024-05-10-0-1");  // a Friday
    EXPECT_TRUE(f.events.empty());
    f.click("calendar-2024-05-09-0-1");
    EXPECT_EQ(f.events.size(), 1u);
}

TEST(CalendarElement, KeysMoveTheCursorWhileFocusedOnly) {
    Fixture f;
    f.window->simulate_keystrokes("right");
    EXPECT_FALSE(f.model().focused_date);  // not focused: the key goes elsewhere
    // The calendar reacts to keys only through the focus handle held in its state, so the window
    // has to focus that one.
    f.window->focus(f.state.read(f.t.app).focus_handle);
    // From the 15th, right gives the 16th and down adds a week, giving the 23rd. The shifted key
    // is ignored, so the cursor stays there.
    f.window->simulate_keystrokes("right down shift-right");
    EXPECT_EQ(f.model().focused_date, ymd(2024, 5, 23));
    f.window->simulate_keystrokes("pagedown");
    EXPECT_EQ(f.model().month, 6u);
    f.window->simulate_keystrokes("enter");
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0], calendar::Date::single(ymd(2024, 6, 23)));
    f.window->simulate_keystrokes("escape");
    EXPECT_FALSE(f.model().focused_date);
}

TEST(CalendarElement, MonthAndYearPickersReturnToTheDays) {
    Fixture f;
    f.click("calendar-MonthToggle");
    EXPECT_EQ(f.model().view, calendar::View::Month);
    // Month ids count from 1, so this is March.
    f.click("calendar-month-3");
    EXPECT_EQ(f.model().view, calendar::View::Day);
    EXPECT_EQ(f.model().month, 3u);
    EXPECT_TRUE(f.window->bounds_of("calendar-2024-03-01-0-0"));

    f.click("calendar-YearToggle");
    EXPECT_EQ(f.model().view, calendar::View::Year);
    EXPECT_TRUE(f.window->bounds_of("calendar-year-2033"));  // the page 2014–2033 holds 2024
    // In the year view next turns a whole page of 20 years, to 2034–2053, which holds 2040.
    f.click("calendar-next");
    EXPECT_FALSE(f.window->bounds_of("calendar-year-2033"));
    f.click("calendar-year-2040");
    EXPECT_EQ(f.model().year, 2040);
    EXPECT_EQ(f.model().view, calendar::View::Day);
    f.click("calendar-prev");  // one month back in the day view
    // Choosing a year kept the month picked earlier, so one step back from March is February.
    EXPECT_EQ(f.model().month, 2u);
}

TEST(DatePickerElement, ConfirmAndCancelBecomeOpenAndCloseRequests) {
    struct Case {
        bool open, disabled;
        bool confirm_handled, cancel_handled;
        std::vector<bool> requests;
    };
    // Open, Enter passes on to what is focused inside; disabled and closed, it is swallowed.
    for (const Case& c : {Case{false, false, true, false, {true}}, Case{true, false, false, true, {false}},
                          Case{false, true, true, false, {}}, Case{true, true, false, true, {false}}}) {
        TestApp t;
        FocusHandle focus(t.app);
        focus.tab_stop(true);  // a disabled picker must take this back
        std::vector<bool> requests;
        auto window = t.open_window([&](Window&, App&) -> AnyElement {
            base::DatePicker p(focus);
            p.inner() = div().id("picker").w(px(100)).h(px(20));
            return std::move(p)
                .open(c.open)
                .disabled(c.disabled)
                .on_request([&](bool open, Window&, App&) { requests.push_back(open); })
                .into_element();
        });
        t.run_until_parked();
        // Focus is set directly, so that a disabled picker gets the actions too although it is no
        // longer a tab stop.
        window->focus(focus);
        t.run_until_parked();
        EXPECT_EQ(window->dispatch_action(ui::Confirm()), c.confirm_handled) << c.open << c.disabled;
        EXPECT_EQ(window->dispatch_action(ui::Cancel()), c.cancel_handled) << c.open << c.disabled;
        EXPECT_EQ(requests, c.requests) << c.open << c.disabled;
        EXPECT_EQ(focus.is_tab_stop(), !c.disabled) << c.open << c.disabled;
        EXPECT_EQ(window->accessibility_of("picker")->states.size(), c.open ? 1u : 0u);
    }
}

}  // namespace calendar_element_test
