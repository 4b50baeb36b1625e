/*
 * Drives a date picker with clicks, keys and actions in a headless window and checks its open
 * flag, focus, drawn text and emitted events. Picker creates the state entity inside the first
 * render call, subscribes to it and keeps each announced date in a list. Tests set a starting date
 * silently, open the popup through the trigger, click days by id and compare the list with what
 * should have been announced. The helpers that change something drain pending work before they
 * return.
 */
#include "component/date_picker.hpp"
#include "component/init.hpp"
#include "date_test_support.hpp"
#include "component/theme/theme.hpp"
#include "base/actions.hpp"
#include "base/input/actions.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace date_picker_test {

using calendar::Date;
using calendar::Day;
using component::ComponentSize;
using component::DatePicker;
using component::DatePickerState;
using namespace std::chrono;

namespace {

using date_test::near;
using date_test::ymd;

// Tests fill this with designated initialisers, which must follow the declaration order, so
// reordering the fields breaks the calls.
struct Options {
    bool range = false;
    bool cleanable = false;
    bool disabled = false;
    ComponentSize size = ComponentSize::Medium();
    unsigned months = 1;
    float top = 20;  // where the picker sits in the 800 × 600 window
};

// A picker in a headless window; the events it emits are collected.
struct Picker {
    platform::TestApp t;
    std::optional<platform::Entity<DatePickerState>> picker;
    std::vector<Date> events;
    std::optional<platform::Subscription> events_sub;
    int outer_mouse_ups = 0;
    std::unique_ptr<platform::Window> window;

    explicit Picker(Options o) {
        component::init(t.app);
        platform::WindowOptions wo;
        wo.size = {800, 600};
        window = t.open_window(
            [this, o](platform::Window& w, platform::App& a) -> platform::AnyElement {
                // Making the state needs a window, and the window member is not set until
                // open_window returns, so the callback's own reference is used. The guard keeps
                // later frames from replacing the picker and losing its date and open flag.
                if (!picker) {
                    picker = a.new_entity<DatePickerState>(
                        [&](DatePickerState::Cx& cx) { return DatePickerState::make_with_range(o.range, w, cx); });
                    events_sub = a.subscribe<component::DatePickerEvent>(
                        picker->id(), [this](const component::DatePickerEvent& e, platform::App&) {
                            events.push_back(e.date);
                            return true;
                        });
                }
                // The page counts the left releases that reach it, which tells whether the picker
                // let one pass. The picker spans x 40 to 280, so a click at {700, 500} is well
                // outside it.
                return platform::AnyElement(platform::div()
                    .id("page")
                    .size_full()
                    .on_mouse_up(platform::MouseButton::left,
                                 [this](const platform::MouseUpEvent&, platform::Window&, platform::App&) { ++outer_mouse_ups; })
                    .child(platform::div().h(platform::px(o.top)))
                    // 40 px in from the left edge, so the popup's margin does not move it.
                    .child(platform::div().flex_row().child(platform::div().w(platform::px(40))).child(
                        platform::div().w(platform::px(240)).child(DatePicker(*picker)
                                                                       .cleanable(o.cleanable)
                                                                       .disabled(o.disabled)
                                                                       .size(o.size)
                                                                       .number_of_months(o.months)
                                                                       .into_element())))
                    );
            },
            wo);
        t.run_until_parked();
    }
    const DatePickerState& s() { return picker->read(t.app); }
    // Opens through the trigger and lets the entrance finish.
    void open() {
        click("date-picker-input");
        t.advance_clock(milliseconds(200));
        t.run_until_parked();
    }
    std::optional<platform::Bounds> at(const platform::ElementId& id) { return window->bounds_of(id); }
    // ASSERT_TRUE returns only from this helper, so after a missing id the calling test records
    // the failure and carries on.
    void click(const platform::ElementId& id) {
        auto b = at(id);
        ASSERT_TRUE(b) << id.to_string();
        window->simulate_click(b->center());
        t.run_until_parked();
    }
    void set(Date d) {
        // The false keeps the change from being announced, so a test can set a date and still
        // expect an empty event list.
        picker->update(t.app, [&](DatePickerState& st, DatePickerState::Cx& cx) { st.update_date(d, false, *window, cx); });
        t.run_until_parked();
    }
    // The id carries the calendar's entity number, known only at run time, so it cannot be written
    // as a fixed string like the trigger's.
    platform::ElementId calendar_id() { return platform::ElementId("calendar", static_cast<std::size_t>(s().calendar.id().value)); }
    // The result points into the current scene, so read it before the next click or redraw. Null
    // means that this exact text is not drawn.
    const platform::GlyphRun* run(const std::string& text) {
        for (auto* g : window->scene().all<platform::GlyphRun>())
            if (g->text == text) return g;
        return nullptr;
    }
    bool icon_drawn(const std::string& path) {
        for (auto* svg : window->scene().all<platform::SvgPrimitive>())
            if (svg->path == path) return true;
        return false;
    }
};

}  // namespace

TEST(DatePicker, PlaceholderThenAPickedDay) {
    Picker p({.cleanable = true});
    const auto& theme = component::Theme::global(p.t.app);
    auto placeholder = p.run("Select date");
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(near(placeholder->color, theme.colors.muted_foreground));
    EXPECT_FALSE(p.at("clean"));  // nothing to clear: the calendar icon instead
    EXPECT_TRUE(p.icon_drawn("icons/calendar.svg"));

    // Show December 2026 without telling anyone.
    p.set(Date::single(ymd(2026, 12, 1)));
    EXPECT_TRUE(p.events.empty());
    EXPECT_TRUE(p.run("2026/12/01"));
    EXPECT_FALSE(p.s().open);

    p.open();
    ASSERT_TRUE(p.s().open);
    EXPECT_TRUE(p.s().calendar.read(p.t.app).focus_handle.is_focused(*p.window));
    // The popup opens under the trigger, 6 px below it, at its left edge.
    auto trigger = *p.at("date-picker-input");
    auto popup = *p.at("date-picker-popup");
    EXPECT_EQ(popup.left(), trigger.left());
    EXPECT_NEAR(popup.top(), trigger.bottom() + 6, 1);

    // December 2026 starts on a Tuesday, so the rows begin on 29 November, 6 December and 13
    // December, which puts the 14th in row 2. A single date is complete after this one pick.
    p.click("calendar-2026-12-14-0-2");
    EXPECT_FALSE(p.s().open);
    ASSERT_EQ(p.events.size(), 1u);
    EXPECT_EQ(p.events[0], Date::single(ymd(2026, 12, 14)));
    auto title = p.run("2026/12/14");
    ASSERT_TRUE(title);
    EXPECT_TRUE(near(title->color, theme.colors.foreground));
    EXPECT_TRUE(p.s().focus_handle.is_focused(*p.window));
    EXPECT_FALSE(p.at("date-picker-popup"));
}

TEST(DatePicker, RangeStartOnlyCompletionAndClearing) {
    Picker p({.range = true, .cleanable = true});
    const auto& theme = component::Theme::global(p.t.app);
    p.set(Date::range(ymd(2026, 3, 10), std::nullopt));
    // A start alone cannot be formatted, yet it counts as set.
    auto title = p.run("Select date");
    ASSERT_TRUE(title);
    EXPECT_TRUE(near(title->color, theme.colors.foreground));
    EXPECT_TRUE(p.at("clean"));

    p.click("date-picker-input");
    ASSERT_TRUE(p.s().open);
    // March 2026 starts on a Sunday, so the rows begin on the 1st, 8th and 15th and the 20th is in
    // row 2.
    p.click("calendar-2026-03-20-0-2");  // after the start: completes the range
    EXPECT_FALSE(p.s().open);
    ASSERT_EQ(p.events.size(), 1u);
    EXPECT_EQ(p.events[0], Date::range(ymd(2026, 3, 10), ymd(2026, 3, 20)));
    EXPECT_TRUE(p.run("2026/03/10 - 2026/03/20"));

    // A click on the clear button clears without opening; the range stays a range.
    p.click("clean");
    EXPECT_FALSE(p.s().open);
    ASSERT_EQ(p.events.size(), 2u);
    EXPECT_EQ(p.events[1], Date::range(std::nullopt, std::nullopt));
    // Delete on an empty picker still announces the empty date.
    p.s().focus_handle.focus(*p.window);
    p.t.run_until_parked();
    EXPECT_TRUE(p.window->dispatch_action(input::Delete()));
    ASSERT_EQ(p.events.size(), 3u);
    EXPECT_EQ(p.events[2], Date::range(std::nullopt, std::nullopt));
}

TEST(DatePicker, RangeFirstPickKeepsThePopupOpen) {
    Picker p({.range = true});
    p.set(Date::range(std::nullopt, std::nullopt));
    p.click("date-picker-input");
    // With no date set, the test does not assume which month is shown; it copies the model and
    // works out the ids from it.
    auto cal = p.s().calendar.read(p.t.app).model;
    // Any day of the shown month: the first of the grid's second row.
    auto weeks = calendar::days_in_month(cal.year, cal.month, 0);
    // Row 0 holds the 1st and may begin with days of the month before, while rows 1 and 2 start
    // inside the month, in March 2026 on the 8th and 15th.
    Day first = weeks[1][0];
    // Pads the year to four digits and the month and day to two, then adds the row: 8 March 2026
    // in row 1 gives calendar-2026-03-08-0-1.
    auto id = [&](const Day& d, int row) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "calendar-%04d-%02u-%02u-0-%d", static_cast<int>(d.year()),
                      static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()), row);
        return std::string(buf);
    };
    p.click(platform::ElementId(id(first, 1)));
    // One end of a range is not a result yet, so the first pick neither closes the popup nor
    // emits. The second does both, with a single event for the whole range.
    EXPECT_TRUE(p.s().open);
    EXPECT_TRUE(p.events.empty());
    p.click(platform::ElementId(id(weeks[2][0], 2)));
    EXPECT_FALSE(p.s().open);
    ASSERT_EQ(p.events.size(), 1u);
    EXPECT_EQ(p.events[0], Date::range(first, weeks[2][0]));
}

TEST(DatePicker, EscapeAndOutsideReleaseWhileClosedPassOn) {
    Picker p({});
    p.s().focus_handle.focus(*p.window);
    p.t.run_until_parked();
    EXPECT_FALSE(p.window->dispatch_action(ui::Cancel()));  // closed: not consumed
    p.window->simulate_click({700, 500});
    p.t.run_until_parked();
    EXPECT_EQ(p.outer_mouse_ups, 1);

    // Open, Escape closes and gives the focus back to the picker.
    p.click("date-picker-input");
    ASSERT_TRUE(p.s().open);
    p.window->simulate_keystrokes("escape");
    EXPECT_FALSE(p.s().open);
    EXPECT_TRUE(p.s().focus_handle.is_focused(*p.window));

    // Open, a release outside the popup closes it.
    p.click("date-picker-input");
    ASSERT_TRUE(p.s().open);
    p.window->simulate_click({700, 500});
    p.t.run_until_parked();
    EXPECT_FALSE(p.s().open);
    EXPECT_TRUE(p.s().focus_handle.is_focused(*p.window));
    EXPECT_TRUE(p.events.empty());  // opening and closing announce nothing
}

TEST(DatePicker, DisabledPickerStaysShut) {
    Picker p({.cleanable = true, .disabled = true});
    // The date gives the picker something to clear, so the missing button comes from the disabled
    // state and not from an empty value.
    p.set(Date::single(ymd(2026, 1, 5)));
    EXPECT_FALSE(p.at("clean"));
    EXPECT_FALSE(p.icon_drawn("icons/calendar.svg"));
    EXPECT_FALSE(p.s().focus_handle.is_tab_stop());
    p.click("date-picker-input");
    EXPECT_FALSE(p.s().open);
    // Leaving the tab order does not stop code from asking for the focus, so Enter is tried as
    // well as the click.
    p.s().focus_handle.focus(*p.window);
    p.t.run_until_parked();
    p.window->simulate_keystrokes("enter");
    EXPECT_FALSE(p.s().open);
}

TEST(DatePicker, PopupWidthAndFlipAboveNearTheBottom) {
    struct Case {
        const char* name;
        ComponentSize size;
        unsigned months;
        float top;
        float calendar_width;
        bool above;
    };
    // Each width splits into seven columns: 560 is 2 × 7 × 40, 224 is 7 × 32 and 196 is 7 × 28. A
    // top of 540 leaves 60 px from the picker's upper edge to the window's bottom, too little for
    // a month, so that popup has to go above.
    const Case cases[] = {
        {"two large months", ComponentSize::Large(), 2, 20, 560, false},
        {"one medium month near the bottom flips above", ComponentSize::Medium(), 1, 540, 224, true},
        {"no month counts as one", ComponentSize::Small(), 0, 20, 196, false},
    };
    for (const Case& c : cases) {
        Picker p({.size = c.size, .months = c.months, .top = c.top});
        // Bounds are measured after open() has let the entrance finish, so a popup still in motion
        // cannot affect them.
        p.open();
        ASSERT_TRUE(p.s().open) << c.name;
        auto cal = p.at(p.calendar_id());
        ASSERT_TRUE(cal) << c.name;
        EXPECT_EQ(cal->size.width, c.calendar_width) << c.name;
        auto trigger = *p.at("date-picker-input");
        auto popup = *p.at("date-picker-popup");
        if (c.above) EXPECT_LE(popup.bottom(), trigger.top()) << c.name;
        else EXPECT_GE(popup.top(), trigger.bottom()) << c.name;
        // Above or below, the popup stays 8 px clear of the window's edges, so it must lie between
        // y 8 and y 592.
        EXPECT_GE(popup.top(), 8) << c.name;
        EXPECT_LE(popup.bottom(), 600 - 8) << c.name;
    }
}

}  // namespace date_picker_test
