/*
 * Tests the calendar's date logic without a window: month grids, year pages, selection, disabled
 * days, key movement and formatting. CalendarModel::make takes the day that counts as today, so
 * results do not depend on the real date. activate_date returns a Date only once a selection is
 * complete, and on_key_down hands such a date on in emitted. Several tests carry one model through
 * many calls, so the order of their steps matters.
 */
#include "base/calendar.hpp"

#include <gtest/gtest.h>

namespace calendar_test {

using namespace calendar;
using namespace std::chrono;

namespace {

Day ymd(int y, unsigned m, unsigned d) { return Day(year(y), month(m), day(d)); }

}  // namespace

TEST(CalendarGrid, WeeksOfAMonth) {
    // The last argument is the weekday that opens a row, 0 for Sunday. Three days of April, 31 of
    // May and one of June fill five rows of seven.
    auto may = days_in_month(2024, 5, 0);
    ASSERT_EQ(may.size(), 5u);
    EXPECT_EQ(may[0][0], ymd(2024, 4, 28));
    EXPECT_EQ(may[4][6], ymd(2024, 6, 1));
    EXPECT_EQ(days_in_month(2026, 2, 0).size(), 4u);  // starts on a Sunday, 28 days
    auto monday = days_in_month(2024, 5, 1);
    EXPECT_EQ(monday[0][0], ymd(2024, 4, 29));
    EXPECT_EQ(weekday_of(monday[0][0]), 1);
    // Month numbers carry over the year in both directions.
    EXPECT_EQ(days_in_month(2024, 13, 0), days_in_month(2025, 1, 0));
    EXPECT_EQ(days_in_month(2024, 0, 0), days_in_month(2023, 12, 0));
    // The last row runs from 29 December to 4 January, so trailing days take the next year.
    EXPECT_EQ(days_in_month(2024, 12, 0).back()[6], ymd(2025, 1, 4));
    // Six-week month: March 2025 starts on a Saturday.
    EXPECT_EQ(days_in_month(2025, 3, 0).size(), 6u);
}

TEST(CalendarState, YearPages) {
    CalendarModel m = CalendarModel::make(ymd(2024, 6, 15));
    m.apply_year_range(1974, 2074);
    // The end year is excluded: 1974 to 2073 is 100 years, or five pages of 20. 2024 is at offset
    // 50, which lies on page 2.
    ASSERT_EQ(m.years.size(), 5u);
    EXPECT_EQ(m.years.back().back(), 2073);
    EXPECT_EQ(m.year_page, 2u);
    m.year = 3000;
    m.apply_year_range(1974, 2074);
    // A year outside the range is on no page, so the first one is shown.
    EXPECT_EQ(m.year_page, 0u);
    m.apply_year_range(5, 5);
    EXPECT_TRUE(m.years.empty());
}

TEST(CalendarState, RangeSelection) {
    CalendarModel m = CalendarModel::make(ymd(2024, 3, 1));
    // An empty range puts the model in range mode; a new model selects single days.
    m.date = Date::range(std::nullopt, std::nullopt);
    EXPECT_FALSE(m.activate_date(ymd(2024, 3, 10)));
    EXPECT_FALSE(m.activate_date(ymd(2024, 3, 5)));  // before the start: a new range
    EXPECT_EQ(m.date, Date::range(ymd(2024, 3, 5), std::nullopt));
    auto done = m.activate_date(ymd(2024, 3, 12));
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, Date::range(ymd(2024, 3, 5), ymd(2024, 3, 12)));
    EXPECT_FALSE(m.activate_date(ymd(2024, 3, 20)));  // a third activation starts anew
    EXPECT_EQ(m.date, Date::range(ymd(2024, 3, 20), std::nullopt));

    CalendarModel s = CalendarModel::make(ymd(2024, 3, 1));
    auto single = s.activate_date(ymd(2025, 7, 4));
    ASSERT_TRUE(single);
    // Selecting a day in another month also turns the page to it and moves the cursor there.
    EXPECT_EQ(s.month, 7u);
    EXPECT_EQ(s.year, 2025);
    EXPECT_EQ(s.focused_date, ymd(2025, 7, 4));
}

TEST(CalendarState, DisabledDates) {
    CalendarModel m = CalendarModel::make(ymd(2024, 3, 1));
    m.disabled_matcher = std::make_shared<Matcher>(Matcher{Matcher::Outside{ymd(2024, 3, 1), ymd(2024, 3, 31)}});
    EXPECT_TRUE(m.is_disabled(ymd(2024, 2, 28)));
    // The last day of the allowed span is itself allowed.
    EXPECT_FALSE(m.is_disabled(ymd(2024, 3, 31)));
    EXPECT_FALSE(m.activate_date(ymd(2024, 2, 28)));
    EXPECT_EQ(m.date, Date::single(std::nullopt));
    // The start is allowed but the end is not, and a complete range needs both.
    EXPECT_FALSE(m.apply_date(Date::range(ymd(2024, 3, 2), ymd(2024, 4, 2))));
    EXPECT_TRUE(m.apply_date(Date::range(ymd(2024, 2, 2), std::nullopt)));  // incomplete: not consulted

    Matcher weekend{Matcher::Weekdays{{0, 6}}};
    EXPECT_TRUE(weekend.matched(ymd(2024, 5, 4)));   // Saturday
    EXPECT_FALSE(weekend.matched(ymd(2024, 5, 6)));  // Monday
    // A missing lower bound leaves the span open towards the past.
    Matcher within{Matcher::Within{std::nullopt, ymd(2024, 1, 1)}};
    EXPECT_TRUE(within.matched(ymd(1900, 1, 1)));
    EXPECT_FALSE(within.matched(ymd(2024, 1, 2)));
}

TEST(CalendarKeys, Movement) {
    CalendarModel m = CalendarModel::make(ymd(2024, 1, 31));
    struct Step {
        const char* key;
        Day expected;
    } steps[] = {
        {"pagedown", ymd(2024, 2, 29)},  // the month's last day when it is shorter
        {"right", ymd(2024, 3, 1)},
        {"up", ymd(2024, 2, 23)},
        {"down", ymd(2024, 3, 1)},
        {"left", ymd(2024, 2, 29)},
        {"pageup", ymd(2024, 1, 29)},
    };
    // The steps build on each other. The last one shows that the original day is not remembered:
    // page up from 29 February gives 29 January, not the 31st where the test began.
    for (const Step& s : steps) {
        KeyResult r = m.on_key_down(s.key, {});
        EXPECT_TRUE(r.stop) << s.key;
        EXPECT_EQ(m.focused_date, s.expected) << s.key;
        // The shown month follows the cursor across month ends.
        EXPECT_EQ(m.month, static_cast<unsigned>(s.expected.month()));
    }
    Modifiers shift;
    shift.shift = true;
    EXPECT_FALSE(m.on_key_down("right", shift).handled);
    EXPECT_EQ(m.focused_date, ymd(2024, 1, 29));
    EXPECT_FALSE(m.on_key_down("x", {}).handled);
    KeyResult esc = m.on_key_down("escape", {});
    EXPECT_FALSE(esc.stop);  // goes on to outer handlers
    EXPECT_FALSE(m.focused_date);
    // Enter activates the base date: the selection, else today.
    KeyResult enter = m.on_key_down("enter", {});
    ASSERT_TRUE(enter.emitted);
    EXPECT_EQ(*enter.emitted, Date::single(ymd(2024, 1, 31)));
    m.view = View::Month;
    EXPECT_FALSE(m.on_key_down("left", {}).handled);
    // A step beyond the date type's range leaves the cursor.
    CalendarModel edge = CalendarModel::make(ymd(32767, 12, 31));
    edge.on_key_down("right", {});
    // There was no cursor before the refused step, so there is none after it.
    EXPECT_EQ(edge.focused_date, std::nullopt);
}

TEST(CalendarHeader, PreviousAndNext) {
    CalendarModel m = CalendarModel::make(ymd(2024, 1, 10));
    m.previous();
    EXPECT_EQ(m.month, 12u);
    EXPECT_EQ(m.year, 2023);
    m.next();
    m.next();
    EXPECT_EQ(m.month, 2u);
    m.view = View::Month;
    // The month picker has no pages to turn, while the year picker stops at its first and last
    // page.
    EXPECT_FALSE(m.previous_enabled());
    m.view = View::Year;
    m.year_page = 0;
    EXPECT_FALSE(m.previous_enabled());
    m.year_page = m.years.size() - 1;
    EXPECT_FALSE(m.next_enabled());
}

TEST(CalendarFormat, EnglishNamesAndRanges) {
    EXPECT_EQ(Date::range(ymd(2024, 5, 1), std::nullopt).format("%Y"), std::nullopt);
    EXPECT_EQ(Date::single(std::nullopt).format("%Y"), std::nullopt);
    EXPECT_EQ(Date::range(ymd(2024, 5, 1), ymd(2024, 5, 7)).format("%Y/%m/%d"), "2024/05/01 - 2024/05/07");
    // %e pads the day with a space, hence two spaces before the 4. %j counts 31 + 29 + 31 + 30 + 4
    // = 125 in a leap year. An unknown letter is kept with its percent sign.
    EXPECT_EQ(format_day(ymd(2024, 5, 4), "%A %a %B %b %e %j %% %q"), "Saturday Sat May May  4 125 % %q");
    EXPECT_EQ(format_day(ymd(2024, 5, 4), "%F %y %u %w trailing %"), "2024-05-04 24 6 6 trailing %");
}

}  // namespace calendar_test
