/*
 * Draws a calendar in a headless window and checks the recorded scene: texts, fills, colours,
 * opacity and sizes. Shown pins today to 15 May 2024, applies a disabled matcher and a date, then
 * opens the window and drains pending work, so a test can read the frame straight away. Cells are
 * found by an id holding the date and grid row, and their bounds lead to the quad painted there.
 * The label test needs no window.
 */
#include "component/calendar.hpp"
#include "component/init.hpp"
#include "date_test_support.hpp"
#include "component/theme/theme.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace calendar_test {

using calendar::CalendarItemKind;
using calendar::Day;
using component::ComponentSize;
using namespace std::chrono;

namespace {

using date_test::near;
using date_test::ymd;

// A calendar on 15 May 2024 (today) in a headless window.
struct Shown {
    // Members are destroyed in reverse order, so the window goes first and the app last. Keep the
    // app on top when adding fields.
    platform::TestApp t;
    platform::Entity<calendar::CalendarState> state;
    std::unique_ptr<platform::Window> window;

    Shown(ComponentSize size, unsigned months, calendar::Date date, std::shared_ptr<const calendar::Matcher> disabled = nullptr) {
        component::init(t.app);
        state = t.app.new_entity<calendar::CalendarState>(
            [](calendar::CalendarState::Cx& cx) { return calendar::CalendarState::make(cx, ymd(2024, 5, 15)); });
        state.update(t.app, [&](calendar::CalendarState& s, calendar::CalendarState::Cx& cx) {
            s.set_disabled_matcher_shared(disabled);
            s.apply_date(date, cx);
        });
        platform::WindowOptions o;
        o.size = {1000, 600};
        // The callback holds this and can run again for later frames, so a Shown must stay where
        // it was built.
        window = t.open_window(
            [this, size, months](platform::Window&, platform::App&) -> platform::AnyElement {
                return platform::AnyElement(platform::div()
                    .flex_row()
                    .items(platform::Align::start)
                    .child(component::Calendar("cal", state).size(size).number_of_months(months).into_element())
                    );
            },
            o);
        t.run_until_parked();
    }
    // The quad drawn for a cell, and the opacity it was drawn with.
    std::pair<const platform::Quad*, float> cell(const std::string& id) {
        // The id gives only bounds, so the quad is found by comparing bounds exactly, and the
        // first match in scene order wins. A miss gives a null pointer and opacity 1; EXPECT_TRUE
        // does not stop the test, so callers check the pointer before dereferencing it.
        auto b = window->bounds_of(platform::ElementId(id));
        EXPECT_TRUE(b) << id;
        for (const auto& item : window->scene().items())
            if (auto* q = std::get_if<platform::Quad>(&item.primitive); q && b && q->bounds == *b) return {q, item.opacity};
        return {nullptr, 1};
    }
    // Takes the first run whose whole text matches, so the text must be unique in the frame. With
    // two months shown, a day number such as 15 would appear twice.
    platform::Hsla text_colour(const std::string& text) {
        for (auto* g : window->scene().all<platform::GlyphRun>())
            if (g->text == text) return g->color;
        ADD_FAILURE() << "no text " << text;
        return {};
    }
};

}  // namespace

TEST(Calendar, MonthNamesAndLabels) {
    EXPECT_EQ(component::month_name(0), "");
    EXPECT_EQ(component::month_name(1), "January");
    EXPECT_EQ(component::month_name(12), "December");
    EXPECT_EQ(component::month_name(13), "");
    // A table without a text shows the key.
    component::TextLookup sparse = [](std::string_view key) -> std::optional<std::string> {
        // Just these two keys are missing and the rest fall through to the kit's texts, so one
        // lookup shows both the fallback to the key and, for weekday 2, the normal text.
        if (key == "Calendar.week.3" || key == "Calendar.month.March") return std::nullopt;
        return component::kit_text(key);
    };
    EXPECT_EQ(component::month_name(3, sparse), "Calendar.month.March");
    EXPECT_EQ(component::calendar_label(CalendarItemKind::Weekday, 3, sparse), "Calendar.week.3");
    EXPECT_EQ(component::calendar_label(CalendarItemKind::Weekday, 2, sparse), "Tu");
    EXPECT_EQ(component::calendar_label(CalendarItemKind::Weekday, 9), "Sa");  // past Friday: Saturday's key
    EXPECT_EQ(component::calendar_label(CalendarItemKind::Previous, 0), "\u2039");
    EXPECT_EQ(component::calendar_label(CalendarItemKind::Next, 0), "\u203a");
    EXPECT_EQ(component::calendar_label(CalendarItemKind::YearToggle, 2024), "2024");
}

TEST(Calendar, HeaderCellsAndFrame) {
    // 12 to 17 May is a range; the 14th is disabled; today is the 15th.
    auto disabled = std::make_shared<calendar::Matcher>(calendar::Matcher{calendar::Matcher::Custom{
        [](const Day& d) { return d == ymd(2024, 5, 14); }}});
    // May 2024 starts on a Wednesday, so the grid's rows begin on 28 April, 5 May and 12 May. The
    // range, the disabled day and today all fall in row 2, counted from 0, which is the last
    // number in the ids below.
    Shown s(ComponentSize::Medium(), 2, calendar::Date::range(ymd(2024, 5, 12), ymd(2024, 5, 17)), disabled);
    const auto& theme = component::Theme::global(s.t.app);

    std::string texts = s.window->scene().text();
    EXPECT_NE(texts.find("Su\nMo\nTu\nWe\nTh\nFr\nSa"), std::string::npos) << texts;
    EXPECT_NE(texts.find("May"), std::string::npos);

    // Week-day header: muted, half opacity, 0.75 rem.
    int headers = 0;
    for (const auto& item : s.window->scene().items())
        if (auto* g = std::get_if<platform::GlyphRun>(&item.primitive); g && g->text == "Su") {
            ++headers;
            EXPECT_TRUE(near(g->color, theme.colors.muted_foreground));
            EXPECT_EQ(g->font_size, 12);
            EXPECT_NEAR(item.opacity, 0.5f, 1e-6);
        }
    EXPECT_EQ(headers, 2);

    // The ends of the range are selected (primary), the inside is accent.
    auto [start, start_opacity] = s.cell("calendar-2024-05-12-0-2");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->background, theme.tokens.primary_background.background);
    auto [inside, inside_opacity] = s.cell("calendar-2024-05-16-0-2");
    ASSERT_TRUE(inside);
    EXPECT_TRUE(near(*inside->background.solid(), theme.colors.accent_background));
    // The disabled day in the month is muted at half opacity.
    auto [off, off_opacity] = s.cell("calendar-2024-05-14-0-2");
    EXPECT_NEAR(off_opacity, 0.5f, 1e-6);
    (void)start_opacity, (void)inside_opacity, (void)off;

    // Hovering a day inside the range gives the hover fill; the disabled one keeps its look.
    auto hovered_background = [&](const char* id) {
        // The move can change the drawn frame, so the cell is looked up afresh once the work has
        // drained, and its fill is returned by value, not as a pointer into the scene.
        s.window->simulate_mouse_move(s.window->bounds_of(id)->center());
        s.t.run_until_parked();
        auto [q, o] = s.cell(id);
        (void)o;
        return q ? q->background : platform::Background();
    };
    EXPECT_EQ(hovered_background("calendar-2024-05-16-0-2"), theme.tokens.secondary_hover_background.background);
    EXPECT_NE(hovered_background("calendar-2024-05-14-0-2"), theme.tokens.secondary_hover_background.background);

    // Two Medium months: 2 × 248 px.
    EXPECT_EQ(s.window->bounds_of("cal")->size.width, 496);
}

TEST(Calendar, TodayAndSelectedToday) {
    struct Case {
        const char* name;
        calendar::Date date;
        bool primary;  // else accent
    };
    // Both cases look at the same cell and differ only in the selection, which shows that being
    // selected outranks being today.
    const Case cases[] = {
        {"today alone is accent", calendar::Date::single(std::nullopt), false},
        {"selected today is primary", calendar::Date::single(ymd(2024, 5, 15)), true},
    };
    for (const Case& c : cases) {
        Shown s(ComponentSize::Small(), 1, c.date);
        const auto& theme = component::Theme::global(s.t.app);
        auto [q, o] = s.cell("calendar-2024-05-15-0-2");
        (void)o;
        ASSERT_TRUE(q) << c.name;
        if (c.primary) {
            EXPECT_EQ(q->background, theme.tokens.primary_background.background) << c.name;
            EXPECT_TRUE(near(s.text_colour("15"), theme.colors.primary_foreground)) << c.name;
        } else {
            EXPECT_TRUE(near(*q->background.solid(), theme.colors.accent_background)) << c.name;
            EXPECT_TRUE(near(s.text_colour("15"), theme.colors.accent_foreground)) << c.name;
        }
        // 1.75 rem cells when Small; the frame's content box is 2 px short of
        // seven of them, so they give up a fraction of a pixel each.
        EXPECT_NEAR(q->bounds.size.width, 28, 0.5) << c.name;
    }
}

}  // namespace calendar_test
